#pragma once
// The text form of workspace hotkeys and browser shortcuts: modifier glyphs ("⌃", "⌥", "⇧", "⌘",
// each optionally after a side "L" or "R") followed by a key label, no separators. The texts stay
// byte-compatible with workspaces made elsewhere; ⌘ stands for Super, ⌥ for Alt.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/hotkeys/hotkey_backend.h"

namespace lw {

struct BrowserProfile;

struct ParsedShortcut {
  Keysym keysym = 0;
  std::uint32_t modifiers = 0;  // hotkey_modifier bits
  bool operator==(const ParsedShortcut&) const = default;
};

// The key and modifiers of a text; sides are dropped. No value when the key label is not one the
// recorder writes (A–Z, 0–9, Space, Return, Tab, Delete, F1–F12, the four arrows).
std::optional<ParsedShortcut> parseShortcut(std::string_view text);

// The recorder's label of a key ("K", "Space", "←"); no value for other keys.
std::optional<std::string> keyLabel(Keysym keysym);
// The name a pressed key has in key-event texts: A–Z, 0–9 and F1–F12 only.
std::optional<std::string> keyName(Keysym keysym);

// "L⌘", "R⌘" (the right Super key held) or "" without Super.
std::string commandSideGlyph(std::uint32_t modifiers, const ModifierSides& sides);
// The text of a press with the side of each modifier ("L⌥L⌘K"), in the order ⌃ ⌥ ⇧ ⌘.
std::string shortcutString(Keysym keysym, std::uint32_t modifiers, const ModifierSides& sides);
// The same without sides: the form the recorder stores ("⌥⌘K").
std::string genericShortcutString(Keysym keysym, std::uint32_t modifiers);

// What a user reads for a stored text: the desktop's own form, "Ctrl+Alt+Shift+Super+K", in that
// order. Sides are dropped; a key the texts do not know keeps its label as it stands.
std::string shortcutDisplayText(std::string_view stored);
std::string shortcutDisplayText(Keysym keysym, std::uint32_t modifiers);

// Why a combination may not become a hotkey, or no value when it may. Without Super or Alt a
// combination is one that other programs rely on (Ctrl+C, Shift+A, a bare key); so is Alt (with or
// without Shift, but without Ctrl or Super) on a letter, a digit or an arrow: menus open with Alt and
// a letter, browsers go back with Alt+Left and change tabs with Alt and a digit. Grabbing one would
// take it from every window. Both recorders and every registration ask this.
std::optional<std::string> shortcutRefusal(Keysym keysym, std::uint32_t modifiers);
std::optional<std::string> shortcutRefusal(std::string_view stored);

// Editing shortcuts pressed with the left ⌘ that are always left to the system.
std::span<const std::string_view> leftCommandSystemShortcuts();

// Which workspace a pressed key's texts name among the registered texts.
struct MonitoredMatch {
  enum class Kind { none, systemShortcut, workspace, browser };
  Kind kind = Kind::none;
  std::string text;    // the text that matched (or was ignored)
  std::string source;  // for a workspace: "hotkey" (exact, with sides) or "manual"
  const BrowserProfile* profile = nullptr;
};
MonitoredMatch matchMonitoredPress(const std::string& text, const std::string& genericText,
                                   const std::map<std::string, BrowserProfile>& profileShortcuts,
                                   const std::map<std::string, BrowserProfile>& browserShortcuts);

}  // namespace lw
