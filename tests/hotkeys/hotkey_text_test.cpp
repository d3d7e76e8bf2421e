/*
 * Checks how a shortcut moves between its stored text, its keysym and modifier mask, and the words
 * users read. Parsing turns a text into a key and a mask; formatting a press goes the other way
 * and marks the sides held. The key and mask also decide whether a combination is refused. Last, a
 * press is looked up in maps keyed by registered texts, with its sides and without them.
 */
#include "hotkeys/hotkey_text.h"

#include <gtest/gtest.h>

#include "model/browser_profile.h"

namespace lw {
namespace {

namespace mod = hotkey_modifier;

// Sides are accepted but dropped: "L⇧R⌘K" and "⌘⇧K" give the same mask, and K comes back as the
// lower-case keysym 0x6b. L or R counts as a side only in front of a modifier glyph, so "⌘R" still
// yields the key r.
TEST(HotkeyTextTest, ParsesTextsWhateverTheirOrderSidesSpacingAndCase) {
  struct Case {
    const char* text;
    // Empty when the text has no key ("⌘"), an unknown key ("⌘Foo") or nothing in it.
    std::optional<ParsedShortcut> expected;
  };
  const ParsedShortcut shiftSuperK{0x6b, mod::shift | mod::super};
  std::vector<Case> cases = {
      {"⇧⌘K", shiftSuperK},
      {"⌘⇧K", shiftSuperK},
      {"L⇧R⌘K", shiftSuperK},
      {"  ⇧⌘k ", shiftSuperK},
      {"L⌘K", ParsedShortcut{0x6b, mod::super}},
      {"R⌥⇧K", ParsedShortcut{0x6b, mod::alt | mod::shift}},
      {"⌃⌥⇧⌘1", ParsedShortcut{'1', mod::all}},
      {"⌘Space", ParsedShortcut{0x20, mod::super}},
      {"⌥F5", ParsedShortcut{0xffc2, mod::alt}},
      {"⌃⌘←", ParsedShortcut{0xff51, mod::control | mod::super}},
      {"⌘↓", ParsedShortcut{0xff54, mod::super}},
      {"⌘Delete", ParsedShortcut{0xff08, mod::super}},
      {"⌃Return", ParsedShortcut{0xff0d, mod::control}},
      {"⌘R", ParsedShortcut{'r', mod::super}},
      {"⌘Foo", std::nullopt},
      {"⌘", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseShortcut(c.text), c.expected);
  }
}

// Glyphs come out as control, alt, shift, super. With no side seen, super still gets an L while
// shift stays bare, so all four modifiers with left alt and right control held give "R⌃L⌥⇧L⌘1".
TEST(HotkeyTextTest, PressTextsNameTheSidesHeld) {
  ModifierSides rightSuperLeftShift;
  rightSuperLeftShift.rightSuper = true;
  rightSuperLeftShift.leftShift = true;
  ModifierSides leftAltRightControl;
  leftAltRightControl.leftAlt = true;
  leftAltRightControl.rightControl = true;
  EXPECT_EQ(shortcutString(0x6b, mod::shift | mod::super, rightSuperLeftShift), "L⇧R⌘K");
  EXPECT_EQ(shortcutString('1', mod::all, leftAltRightControl), "R⌃L⌥⇧L⌘1");
  EXPECT_EQ(shortcutString(0xffc2, mod::super, {}), "L⌘F5");  // no side seen: left
  EXPECT_EQ(shortcutString(0x20, mod::super, {}), "L⌘");      // Space has no key name
  EXPECT_EQ(genericShortcutString(0x6b, mod::all), "⌃⌥⇧⌘K");
  // The mask is checked before the sides: right super is held here, but without mod::super in the
  // mask there is no glyph.
  EXPECT_EQ(commandSideGlyph(mod::shift, rightSuperLeftShift), "");
  EXPECT_EQ(keyLabel(0xff53), "→");
  EXPECT_EQ(keyName(0xff53), std::nullopt);
}

// Sides disappear and the modifier order is fixed, so "⌘⇧k" reads "Shift+Super+K". The stored word
// Delete stands for keysym 0xff08, which X calls BackSpace, hence "Super+Backspace".
TEST(HotkeyTextTest, UsersReadTheDesktopsKeyNamesWhateverTheStoredForm) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{
           {"⌃⌥⇧⌘K", "Ctrl+Alt+Shift+Super+K"},
           {"⌘⇧k", "Shift+Super+K"},
           {"L⇧R⌘K", "Shift+Super+K"},
           {"R⌥F5", "Alt+F5"},
           {"⌃⌘←", "Ctrl+Super+Left"},
           {"⌘↓", "Super+Down"},
           {"⌘Delete", "Super+Backspace"},
           {"⌘Space", "Super+Space"},
           {"⌘,", "Super+,"},
           {"⌥1", "Alt+1"},
       }) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(shortcutDisplayText(c.stored), c.shown);
  }
  EXPECT_EQ(shortcutDisplayText('k', mod::control | mod::alt), "Ctrl+Alt+K");
  EXPECT_EQ(shortcutDisplayText(';', mod::super), "Super+;");
  EXPECT_EQ(shortcutDisplayText(0xff53, mod::control | mod::super), "Ctrl+Super+Right");
  EXPECT_EQ(shortcutDisplayText(0xa7, mod::super), "Super+§");
}

// Adding super lifts a refusal: control with c is refused, control and super with c is not. Shift
// does not lift it, while control added to alt does.
TEST(HotkeyTextTest, CombinationsOtherProgramsRelyOnAreRefused) {
  struct Case {
    Keysym key;
    std::uint32_t modifiers;
    bool refused;
  };
  for (const Case& c : std::vector<Case>{
           {'c', mod::control, true},
           {'v', mod::control, true},
           {'a', mod::shift, true},
           {'c', mod::control | mod::shift, true},
           {'k', 0, true},
           {0xffbe, 0, true},
           {'1', mod::shift, true},
           {'c', mod::control | mod::super, false},
           {'k', mod::super, false},
           {'a', mod::shift | mod::super, false},
           // Alt alone takes menus (a letter), tabs (a digit) and Back (an arrow) from other programs.
           {'k', mod::alt, true},
           {'W', mod::alt | mod::shift, true},
           {'3', mod::alt, true},
           {0xff51, mod::alt, true},               // Left
           {0xff54, mod::alt | mod::shift, true},  // Down
           {'k', mod::alt | mod::super, false},
           {'k', mod::alt | mod::control, false},
           {0xff51, mod::alt | mod::control, false},
           {0xffc2, mod::alt, false},  // F5
           {' ', mod::alt, false},
       }) {
    SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.modifiers));
    EXPECT_EQ(shortcutRefusal(c.key, c.modifiers).has_value(), c.refused);
  }
  EXPECT_TRUE(shortcutRefusal("⌃C"));
  EXPECT_TRUE(shortcutRefusal("⇧A"));
  EXPECT_FALSE(shortcutRefusal("⌥⌘K"));
  EXPECT_TRUE(shortcutRefusal("⌥K"));
  EXPECT_FALSE(shortcutRefusal("⌥F5"));
}

// A hit on the sided text reports the source "hotkey", a hit on the side-free text reports
// "manual". When both texts are equal, as for "⇧⌘J", the first lookup already hits, so the source
// is "hotkey".
TEST(HotkeyTextTest, MatchingAPressAgainstTheRegisteredTexts) {
  BrowserProfile exact, generic, browser;
  exact.name = "Exact";
  generic.name = "Generic";
  browser.name = "Browser";
  std::map<std::string, BrowserProfile> profiles{{"R⌘K", exact}, {"⇧⌘J", generic}, {"R⌘C", exact}};
  // "R⌘K" is also a key of the workspace map, and the workspace wins there.
  std::map<std::string, BrowserProfile> browsers{{"⌥⌘B", browser}, {"R⌘K", browser}};
  using K = MonitoredMatch::Kind;
  struct Case {
    const char* name;
    std::string text, generic;
    K kind;
    std::string source;
    std::string profile;
  };
  std::vector<Case> cases = {
      {"left ⌘ editing shortcut", "L⌘C", "⌘C", K::systemShortcut, "", ""},
      {"left ⌘ editing shortcut with shift", "L⇧L⌘C", "⇧⌘C", K::systemShortcut, "", ""},
      {"right ⌘C goes through", "R⌘C", "⌘C", K::workspace, "hotkey", "Exact"},
      {"exact sided match", "R⌘K", "⌘K", K::workspace, "hotkey", "Exact"},
      {"other side: no workspace, no generic text", "L⌘K", "⌘K", K::none, "", ""},
      {"generic workspace match", "L⇧R⌘J", "⇧⌘J", K::workspace, "manual", "Generic"},
      {"generic browser match", "L⌥L⌘B", "⌥⌘B", K::browser, "", "Browser"},
      {"side-free text is not tried twice", "⇧⌘J", "⇧⌘J", K::workspace, "hotkey", "Generic"},
      {"modifier glyphs only", "L⌘", "⌘", K::none, "", ""},
      {"empty text", "", "", K::none, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = matchMonitoredPress(c.text, c.generic, profiles, browsers);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.source, c.source);
    EXPECT_EQ(m.profile ? m.profile->name : "", c.profile);
  }
}

}  // namespace
}  // namespace lw
