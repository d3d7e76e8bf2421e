/*
 * Holds the fixed table of symbols and answers lookups by name. Each row ties a name to a theme
 * icon name and to the path of a bundled drawing; symbolIcon() hands both to Qt, the second as the
 * fallback for the first. ProfileIconView uses the same lookup to tell a symbol from an unknown
 * name, which it leaves undrawn. The table is constant data built at compile time, so lookups need
 * no set-up and share no changing state.
 */
#include "ui/common/symbol_catalogue.h"

#include <array>

namespace lw {

namespace {

// The length is part of the type and must change with the rows: one row too many does not compile,
// while one too few leaves a blank entry at the end that the catalogue would list. Names must stay
// unique, because the lookup stops at the first match. Theme icons may repeat: "cloud" and
// "cloud.fill" both ask for "weather-overcast", so a theme that has it draws the two alike, though
// their bundled drawings differ. Each resource path is ":/symbols/", the name and ".svg", so
// renaming a symbol means renaming its drawing as well.
constexpr std::array<SymbolEntry, 95> kSymbols{{
    // Our own drawing always: it stands for an application whose icon cannot be drawn.
    {"app", "", ":/symbols/app.svg"},
    {"app.badge", "application-x-executable", ":/symbols/app.badge.svg"},
    {"app.dashed", "", ":/symbols/app.dashed.svg"},
    {"arrow.clockwise", "view-refresh", ":/symbols/arrow.clockwise.svg"},
    {"arrow.down", "go-down", ":/symbols/arrow.down.svg"},
    {"arrow.turn.down.right", "", ":/symbols/arrow.turn.down.right.svg"},
    {"arrow.up", "go-up", ":/symbols/arrow.up.svg"},
    {"arrow.up.forward.square", "document-open", ":/symbols/arrow.up.forward.square.svg"},
    {"arrow.up.forward.square.fill", "", ":/symbols/arrow.up.forward.square.fill.svg"},
    {"arrow.up.right", "go-next", ":/symbols/arrow.up.right.svg"},
    {"bolt", "weather-storm", ":/symbols/bolt.svg"},
    {"bolt.fill", "", ":/symbols/bolt.fill.svg"},
    {"bolt.slash", "", ":/symbols/bolt.slash.svg"},
    {"briefcase", "applications-office", ":/symbols/briefcase.svg"},
    {"camera", "camera-photo", ":/symbols/camera.svg"},
    {"camera.viewfinder", "camera-photo", ":/symbols/camera.viewfinder.svg"},
    {"chart.bar.xaxis", "", ":/symbols/chart.bar.xaxis.svg"},
    {"checkmark", "object-select", ":/symbols/checkmark.svg"},
    {"checkmark.circle", "", ":/symbols/checkmark.circle.svg"},
    {"checkmark.circle.fill", "emblem-ok", ":/symbols/checkmark.circle.fill.svg"},
    {"chevron.down", "pan-down", ":/symbols/chevron.down.svg"},
    {"chevron.down.circle", "", ":/symbols/chevron.down.circle.svg"},
    {"chevron.down.circle.fill", "", ":/symbols/chevron.down.circle.fill.svg"},
    {"chevron.left", "pan-start", ":/symbols/chevron.left.svg"},
    {"chevron.right", "pan-end", ":/symbols/chevron.right.svg"},
    {"circle.dotted", "content-loading-symbolic", ":/symbols/circle.dotted.svg"},
    {"circle.lefthalf.filled", "", ":/symbols/circle.lefthalf.filled.svg"},
    {"cloud", "weather-overcast", ":/symbols/cloud.svg"},
    {"cloud.fill", "weather-overcast", ":/symbols/cloud.fill.svg"},
    {"cursorarrow.click", "input-mouse", ":/symbols/cursorarrow.click.svg"},
    {"display", "video-display", ":/symbols/display.svg"},
    {"display.2", "video-display", ":/symbols/display.2.svg"},
    {"doc", "text-x-generic", ":/symbols/doc.svg"},
    {"doc.fill", "text-x-generic", ":/symbols/doc.fill.svg"},
    {"doc.text", "text-x-generic", ":/symbols/doc.text.svg"},
    {"doc.text.fill", "text-x-generic", ":/symbols/doc.text.fill.svg"},
    {"envelope", "mail-unread", ":/symbols/envelope.svg"},
    {"exclamationmark.circle.fill", "dialog-error", ":/symbols/exclamationmark.circle.fill.svg"},
    {"exclamationmark.triangle", "dialog-warning", ":/symbols/exclamationmark.triangle.svg"},
    {"exclamationmark.triangle.fill", "dialog-warning", ":/symbols/exclamationmark.triangle.fill.svg"},
    {"eye", "view-visible", ":/symbols/eye.svg"},
    {"eye.slash", "view-hidden", ":/symbols/eye.slash.svg"},
    {"folder", "folder", ":/symbols/folder.svg"},
    {"folder.badge.plus", "folder-new", ":/symbols/folder.badge.plus.svg"},
    {"folder.fill", "folder", ":/symbols/folder.fill.svg"},
    {"gearshape", "preferences-system", ":/symbols/gearshape.svg"},
    {"globe", "applications-internet", ":/symbols/globe.svg"},
    {"grid.circle", "", ":/symbols/grid.circle.svg"},
    {"hammer", "applications-development", ":/symbols/hammer.svg"},
    {"house", "go-home", ":/symbols/house.svg"},
    {"icloud.fill", "", ":/symbols/icloud.fill.svg"},
    {"info.circle", "dialog-information", ":/symbols/info.circle.svg"},
    {"key.badge.plus", "", ":/symbols/key.badge.plus.svg"},
    {"key.fill", "dialog-password", ":/symbols/key.fill.svg"},
    {"key.horizontal", "dialog-password", ":/symbols/key.horizontal.svg"},
    {"keyboard", "input-keyboard", ":/symbols/keyboard.svg"},
    {"lightbulb", "", ":/symbols/lightbulb.svg"},
    {"line.3.horizontal", "", ":/symbols/line.3.horizontal.svg"},
    {"link", "insert-link", ":/symbols/link.svg"},
    {"link.badge.plus", "insert-link", ":/symbols/link.badge.plus.svg"},
    {"link.circle", "insert-link", ":/symbols/link.circle.svg"},
    {"link.circle.fill", "insert-link", ":/symbols/link.circle.fill.svg"},
    {"lock.fill", "system-lock-screen", ":/symbols/lock.fill.svg"},
    {"magnifyingglass", "system-search", ":/symbols/magnifyingglass.svg"},
    {"moon.fill", "weather-clear-night", ":/symbols/moon.fill.svg"},
    {"pencil", "document-edit", ":/symbols/pencil.svg"},
    {"person.2", "system-users", ":/symbols/person.2.svg"},
    {"person.circle", "avatar-default", ":/symbols/person.circle.svg"},
    {"person.crop.rectangle", "avatar-default", ":/symbols/person.crop.rectangle.svg"},
    {"pin.fill", "view-pin", ":/symbols/pin.fill.svg"},
    {"play.fill", "media-playback-start", ":/symbols/play.fill.svg"},
    {"plus", "list-add", ":/symbols/plus.svg"},
    {"plus.app", "list-add", ":/symbols/plus.app.svg"},
    {"plus.circle", "list-add", ":/symbols/plus.circle.svg"},
    {"plus.circle.fill", "list-add", ":/symbols/plus.circle.fill.svg"},
    {"puzzlepiece.extension.fill", "application-x-addon", ":/symbols/puzzlepiece.extension.fill.svg"},
    {"puzzlepiece.fill", "application-x-addon", ":/symbols/puzzlepiece.fill.svg"},
    {"questionmark.circle", "", ":/symbols/questionmark.circle.svg"},
    {"rectangle", "", ":/symbols/rectangle.svg"},
    {"rectangle.3.group", "", ":/symbols/rectangle.3.group.svg"},
    {"rectangle.fill", "", ":/symbols/rectangle.fill.svg"},
    {"slider.horizontal.3", "", ":/symbols/slider.horizontal.3.svg"},
    {"sparkles", "", ":/symbols/sparkles.svg"},
    {"square.stack.3d.up", "", ":/symbols/square.stack.3d.up.svg"},
    {"star", "starred", ":/symbols/star.svg"},
    {"sun.max.fill", "weather-clear", ":/symbols/sun.max.fill.svg"},
    {"switch.2", "", ":/symbols/switch.2.svg"},
    {"terminal", "utilities-terminal", ":/symbols/terminal.svg"},
    {"terminal.fill", "utilities-terminal", ":/symbols/terminal.fill.svg"},
    {"text.alignleft", "format-justify-left", ":/symbols/text.alignleft.svg"},
    {"trash", "user-trash", ":/symbols/trash.svg"},
    {"video", "camera-video", ":/symbols/video.svg"},
    {"xmark", "window-close", ":/symbols/xmark.svg"},
    {"xmark.circle", "", ":/symbols/xmark.circle.svg"},
    {"xmark.circle.fill", "", ":/symbols/xmark.circle.fill.svg"},
}};

}  // namespace

// A view of the table itself, not a copy. The table has static storage, so the span and the
// entries in it stay valid for the whole run and callers may keep them. The order is that of the
// rows above, which are sorted by name.
std::span<const SymbolEntry> symbolCatalogue() { return kSymbols; }

// Compares the whole name exactly, letter case included: "folder.fill" finds its own row and
// "folder.fil" finds none. The rows are searched from the top, so their sorting is for the reader
// and the lookup does not depend on it. The pointer leads into the static table, and the same name
// gives the same address each time; symbolIcon() relies on this when it uses the pointer as the
// key of its icon cache, so returning the address of a copy would break it.
const SymbolEntry* findSymbol(std::string_view name) {
  for (const auto& entry : kSymbols)
    if (entry.name == name) return &entry;
  // An unknown name is an ordinary outcome, so callers must test for null before they read the
  // entry.
  return nullptr;
}

}  // namespace lw
