/*
 * Converts between shortcut texts, keysyms with modifier bits and the wording shown to users, and
 * decides which combinations are refused and what a key press matches. One table of key labels and
 * one of modifier glyphs serve both directions. Parsing strips the glyphs from a copy of the text
 * and looks up the remainder as the key; building writes glyphs in table order and appends the
 * key's name. matchMonitoredPress takes the sided and the generic text of a press and looks them
 * up in the caller's maps. No mutable state is kept between calls.
 */
#include "hotkeys/hotkey_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/text.h"
#include "model/browser_profile.h"

namespace lw {

namespace {

namespace mod = hotkey_modifier;

struct Label {
  std::string_view text;
  Keysym keysym;
};

// The labels the recorder writes besides letters and digits. Delete is the key left of the
// backspace position on the original keyboards: BackSpace here.
constexpr std::array<Label, 20> kNamedKeys{{
    {"Space", 0x0020}, {"Return", 0xff0d}, {"Tab", 0xff09}, {"Delete", 0xff08}, {"F1", 0xffbe},
    {"F2", 0xffbf},    {"F3", 0xffc0},     {"F4", 0xffc1},  {"F5", 0xffc2},     {"F6", 0xffc3},
    {"F7", 0xffc4},    {"F8", 0xffc5},     {"F9", 0xffc6},  {"F10", 0xffc7},    {"F11", 0xffc8},
    {"F12", 0xffc9},   {"←", 0xff51},      {"↑", 0xff52},   {"→", 0xff53},      {"↓", 0xff54},
}};

struct Glyph {
  std::uint32_t modifier;
  std::string_view plain, left, right;
};
// In the order the texts write them.
constexpr std::array<Glyph, 4> kGlyphs{{
    {mod::control, "⌃", "L⌃", "R⌃"},
    {mod::alt, "⌥", "L⌥", "R⌥"},
    {mod::shift, "⇧", "L⇧", "R⇧"},
    {mod::super, "⌘", "L⌘", "R⌘"},
}};

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper is undefined for negative values, which the UTF-8 bytes of "←" are
  // where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the argument's storage, so the string behind it must outlive it.
std::string_view trimmed(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Matches lower case only, so callers fold A–Z first by adding 32: 0x4b (K) becomes 0x6b (k).
bool letter(Keysym k) { return k >= 'a' && k <= 'z'; }
bool digit(Keysym k) { return k >= '0' && k <= '9'; }

}  // namespace

// Works by elimination: "L⌥L⌘K" loses "L⌘", then "L⌥", and the "K" left over gives keysym 0x6b
// with the alt and super bits.
std::optional<ParsedShortcut> parseShortcut(std::string_view text) {
  std::string rest(text);
  ParsedShortcut parsed;
  // Sided glyphs first, so that no "L" or "R" is left to be read as the key.
  for (const Glyph& g : {kGlyphs[3], kGlyphs[1], kGlyphs[2], kGlyphs[0]}) {
    // Both sided forms contain the plain glyph, so this one search detects all three.
    if (rest.find(g.plain) == std::string::npos) continue;
    parsed.modifiers |= g.modifier;
    removeAll(rest, g.right);
    removeAll(rest, g.left);
    removeAll(rest, g.plain);
  }
  // Modifiers alone leave an empty key, which matches nothing below and yields no value. The space
  // bar must be spelled "Space", because a blank is trimmed away here.
  std::string key = upper(trimmed(rest));
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
    parsed.keysym = static_cast<Keysym>(key[0] - 'A' + 'a');
    return parsed;
  }
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    parsed.keysym = static_cast<Keysym>(key[0]);
    return parsed;
  }
  for (const Label& l : kNamedKeys)
    if (upper(l.text) == key) {
      parsed.keysym = l.keysym;
      return parsed;
    }
  return std::nullopt;
}

std::optional<std::string> keyLabel(Keysym keysym) {
  if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
  if (letter(keysym)) return std::string(1, static_cast<char>(keysym - 'a' + 'A'));
  if (digit(keysym)) return std::string(1, static_cast<char>(keysym));
  for (const Label& l : kNamedKeys)
    if (l.keysym == keysym) return std::string(l.text);
  return std::nullopt;
}

std::optional<std::string> keyName(Keysym keysym) {
  // F1 to F12 are consecutive keysyms. Space, Return, Tab, Delete and the arrows have labels but
  // get no name here, so the text of such a press holds its modifiers alone.
  if (keysym >= 0xffbe && keysym <= 0xffc9) return keyLabel(keysym);
  if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
  if (letter(keysym) || digit(keysym)) return keyLabel(keysym);
  return std::nullopt;
}

std::string commandSideGlyph(std::uint32_t modifiers, const ModifierSides& sides) {
  if (!(modifiers & mod::super)) return "";
  // Left is the answer unless rightSuper is set, so Super gets a side even when neither is
  // recorded. The entries of leftCommandSystemShortcuts rely on that "L⌘".
  return sides.rightSuper ? "R⌘" : "L⌘";
}

std::string shortcutString(Keysym keysym, std::uint32_t modifiers, const ModifierSides& sides) {
  auto sided = [&](const Glyph& g, bool left, bool right) {
    if (!(modifiers & g.modifier)) return std::string();
    // Left wins when both sides are held; with neither recorded the plain glyph is written.
    return std::string(left ? g.left : right ? g.right : g.plain);
  };
  std::string text = sided(kGlyphs[0], sides.leftControl, sides.rightControl) +
                     sided(kGlyphs[1], sides.leftAlt, sides.rightAlt) +
                     sided(kGlyphs[2], sides.leftShift, sides.rightShift) + commandSideGlyph(modifiers, sides);
  return text + keyName(keysym).value_or("");
}

std::string genericShortcutString(Keysym keysym, std::uint32_t modifiers) {
  std::string text;
  for (const Glyph& g : kGlyphs)
    if (modifiers & g.modifier) text += g.plain;
  return text + keyName(keysym).value_or("");
}

namespace {

// The desktop's names for the keys whose labels differ from them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDesktopKeyNames{{
    {"Delete", "Backspace"},
    {"←", "Left"},
    {"↑", "Up"},
    {"→", "Right"},
    {"↓", "Down"},
}};

std::string desktopShortcutText(std::uint32_t modifiers, std::string_view key) {
  std::string text;
  if (modifiers & mod::control) text += "Ctrl+";
  if (modifiers & mod::alt) text += "Alt+";
  if (modifiers & mod::shift) text += "Shift+";
  if (modifiers & mod::super) text += "Super+";
  // Folding and then looking up restores the table's spelling: "return" becomes "RETURN", then
  // "Return". This must precede the desktop names, which are compared exactly and would miss
  // "DELETE".
  std::string label = upper(key);
  for (const Label& l : kNamedKeys)
    if (upper(l.text) == label) label = std::string(l.text);
  for (const auto& [own, name] : kDesktopKeyNames)
    if (label == own) return text + std::string(name);
  return text + label;
}

}  // namespace

// Strips modifiers as parseShortcut does but needs no known keysym, so an unlisted key still gets
// a text. "⌥⌘Delete" reads "Alt+Super+Backspace".
std::string shortcutDisplayText(std::string_view stored) {
  std::string rest(stored);
  std::uint32_t modifiers = 0;
  for (const Glyph& g : {kGlyphs[3], kGlyphs[1], kGlyphs[2], kGlyphs[0]}) {
    if (rest.find(g.plain) == std::string::npos) continue;
    modifiers |= g.modifier;
    removeAll(rest, g.right);
    removeAll(rest, g.left);
    removeAll(rest, g.plain);
  }
  return desktopShortcutText(modifiers, trimmed(rest));
}

std::string shortcutDisplayText(Keysym keysym, std::uint32_t modifiers) {
  if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
  std::string key;
  // Labelled keys, Space included, are settled first; other printable ASCII such as "," (0x2c)
  // stands for itself. For a keysym outside these branches key stays empty and only the modifier
  // prefix is returned.
  if (auto label = keyLabel(keysym))
    key = *label;
  else if (keysym > 0x20 && keysym < 0x7f)
    key = std::string(1, static_cast<char>(keysym));
  else if (keysym == 0xa7)
    key = "§";
  return desktopShortcutText(modifiers, key);
}

// The order of the tests carries the rule: Super accepts at once, lacking Alt then refuses, and
// Ctrl with Alt accepts. What remains is Alt with or without Shift, where the key decides: Alt+K
// is refused, Alt+F1 passes.
std::optional<std::string> shortcutRefusal(Keysym keysym, std::uint32_t modifiers) {
  if (modifiers & mod::super) return std::nullopt;
  if (!(modifiers & mod::alt)) return "Other programs use this combination. Hold Super or Alt with it.";
  if (modifiers & mod::control) return std::nullopt;
  // The keysym is not folded in this function, so both cases of a letter are tested.
  const bool letter = (keysym >= 'a' && keysym <= 'z') || (keysym >= 'A' && keysym <= 'Z');
  const bool digit = keysym >= '0' && keysym <= '9';
  const bool arrow = keysym >= 0xff51 && keysym <= 0xff54;  // Left, Up, Right, Down
  if (letter || digit)
    return "Other programs use Alt with a letter or digit for their menus and tabs. Hold Super or Ctrl with it.";
  if (arrow) return "Browsers go back and forward with Alt and an arrow. Hold Super or Ctrl with it.";
  return std::nullopt;
}

std::optional<std::string> shortcutRefusal(std::string_view stored) {
  auto parsed = parseShortcut(stored);
  // An unreadable text gives no refusal, so no value here does not prove that the text parses.
  if (!parsed) return std::nullopt;
  return shortcutRefusal(parsed->keysym, parsed->modifiers);
}

std::span<const std::string_view> leftCommandSystemShortcuts() {
  // Static storage keeps the returned span valid after the function ends.
  static constexpr std::array<std::string_view, 12> kShortcuts{"L⌘C", "L⌘V", "L⌘X", "L⌘A", "L⌘Z", "L⌘S",
                                                               "L⌘W", "L⌘Q", "L⌘N", "L⌘O", "L⌘T", "L⌘R"};
  return kShortcuts;
}

// The checks run from most to least specific, and a workspace beats a browser on the generic text.
// The returned profile points into the caller's map, so it is usable only while that entry exists.
MonitoredMatch matchMonitoredPress(const std::string& text, const std::string& genericText,
                                   const std::map<std::string, BrowserProfile>& profileShortcuts,
                                   const std::map<std::string, BrowserProfile>& browserShortcuts) {
  using K = MonitoredMatch::Kind;
  if (text.empty()) return {};
  // A substring search suffices because ⌘ is written last, right before the key: "L⌥L⌘C" contains
  // "L⌘C" and is ignored too.
  for (std::string_view s : leftCommandSystemShortcuts())
    if (text.find(s) != std::string::npos) return {K::systemShortcut, text, "", nullptr};
  if (auto it = profileShortcuts.find(text); it != profileShortcuts.end())
    return {K::workspace, text, "hotkey", &it->second};
  // An exact browser match is left to the grab that owns it.
  bool sided = false;
  for (const Glyph& g : kGlyphs)
    sided = sided || text.find(g.left) != std::string::npos || text.find(g.right) != std::string::npos;
  // Only a sided text may fall back to the generic one: "L⌥L⌘K" can then find a workspace stored
  // as "⌥⌘K".
  if (!sided) return {};
  if (auto it = profileShortcuts.find(genericText); it != profileShortcuts.end())
    return {K::workspace, genericText, "manual", &it->second};
  if (auto it = browserShortcuts.find(genericText); it != browserShortcuts.end())
    return {K::browser, genericText, "", &it->second};
  return {};
}

}  // namespace lw
