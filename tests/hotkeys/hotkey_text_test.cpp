#include "hotkeys/hotkey_text.h"

#include <gtest/gtest.h>

#include "model/browser_profile.h"

namespace lw {
namespace {

namespace mod = hotkey_modifier;

TEST(HotkeyTextTest, ParsesTextsWhateverTheirOrderSidesSpacingAndCase) {
  struct Case {
    const char* text;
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
  EXPECT_EQ(commandSideGlyph(mod::shift, rightSuperLeftShift), "");
  EXPECT_EQ(keyLabel(0xff53), "→");
  EXPECT_EQ(keyName(0xff53), std::nullopt);
}

TEST(HotkeyTextTest, MatchingAPressAgainstTheRegisteredTexts) {
  BrowserProfile exact, generic, browser;
  exact.name = "Exact";
  generic.name = "Generic";
  browser.name = "Browser";
  std::map<std::string, BrowserProfile> profiles{{"R⌘K", exact}, {"⇧⌘J", generic}, {"R⌘C", exact}};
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
