/*
 * Pins down two pieces of text logic: the subtitle strings derived from a BrowserProfile, and the
 * check that a string is exactly one emoji. Small builders fill in just the fields that matter,
 * and the two tables run each row through one call and compare the result. The hotkey test instead
 * changes a single profile step by step, so the order of its statements matters.
 */
#include <gtest/gtest.h>

#include "model/browser_profile.h"
#include "ui/common/single_emoji.h"
#include "ui/main/workspace_subtitle.h"

namespace lw {
namespace {

// Leaving out the URLs gives a group that names a browser but adds nothing to the link count.
BrowserGroup group(BrowserType type, std::vector<std::string> urls = {}) {
  BrowserGroup g;
  g.browserType = type;
  g.setURLs(std::move(urls));
  return g;
}

// Only the flag is set: the summary has to count an item by isEnabled alone, with no name or path
// present. The two builders below work the same way.
ApplicationInfo app(bool enabled) {
  ApplicationInfo a;
  a.isEnabled = enabled;
  return a;
}

QuickLink link(bool enabled) {
  QuickLink q;
  q.isEnabled = enabled;
  return q;
}

FolderItem folder(bool enabled) {
  FolderItem f;
  f.isEnabled = enabled;
  return f;
}

TEST(WorkspaceSubtitle, SummaryTable) {
  struct Case {
    const char* name;
    BrowserProfile profile;
    std::string expected;
  };
  // Builds a profile inside the braced table. The parameter is generic because each row passes a
  // lambda of its own type.
  auto make = [](auto fill) {
    BrowserProfile p;
    fill(p);
    return p;
  };
  const Case cases[] = {
      {"nothing at all", make([](auto&) {}), "Empty workspace"},
      {"Safari without URLs", make([](auto& p) { p.browsers = {group(BrowserType::safari)}; }), "Safari"},
      {"no-browser group's URLs are not counted",
       make([](auto& p) { p.browsers = {group(BrowserType::none, {"https://a.example"})}; }), "Empty workspace"},
      {"only the first group names the browser", make([](auto& p) {
         p.browsers = {group(BrowserType::none), group(BrowserType::safari)};
       }),
       "Empty workspace"},
      {"swapped groups", make([](auto& p) {
         p.browsers = {group(BrowserType::safari), group(BrowserType::none)};
       }),
       "Safari"},
      {"one of each, singular words", make([](auto& p) {
         // Once something is counted, the browser name gives way to the counts: this Firefox group
         // with one URL yields "1 link" and no "Firefox".
         p.applications = {app(true)};
         p.browsers = {group(BrowserType::firefox, {"https://a.example"})};
         p.folders = {folder(true)};
       }),
       "1 app \u00B7 1 link \u00B7 1 folder"},
      {"disabled items are not counted", make([](auto& p) {
         // All three counts stay at zero and the group has no URLs, so the text falls back to the
         // browser name.
         p.applications = {app(false)};
         p.quickLinks = {link(false)};
         p.folders = {folder(false)};
         p.browsers = {group(BrowserType::firefox)};
       }),
       "Firefox"},
      {"URLs and enabled quick links add up", make([](auto& p) {
         // Two URLs plus three enabled quick links out of four make 5.
         p.browsers = {group(BrowserType::chrome, {"https://a.example", "https://b.example"})};
         p.quickLinks = {link(true), link(true), link(true), link(false)};
       }),
       "5 links"},
      {"plurals and the fixed order", make([](auto& p) {
         // Filled in a different order from the output, to show that assignment order has no
         // effect. Links are 3 URLs + 1 quick link = 4.
         p.folders = {folder(true), folder(true)};
         p.applications = {app(true), app(true)};
         p.browsers = {group(BrowserType::safari, {"https://a.example", "https://b.example", "https://c.example"})};
         p.quickLinks = {link(true)};
       }),
       "2 apps \u00B7 4 links \u00B7 2 folders"},
  };
  for (const auto& c : cases) {
    // Adds the row's name to a failure message; EXPECT_EQ lets the remaining rows run.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkspaceSubtitle::summaryText(c.profile), c.expected);
  }
}

TEST(WorkspaceSubtitle, HotkeyIsTrimmedAndShownOnlyWhileEnabled) {
  BrowserProfile p;
  p.hotkeyEnabled = true;
  // The surrounding spaces and newline must go, and the U+2318 sign becomes "Super+".
  p.hotkeyShortcut = "  \u2318K\n";
  EXPECT_EQ(WorkspaceSubtitle::hotkeyText(p), "Super+K");
  EXPECT_EQ(WorkspaceSubtitle::accessibilityText(p), "Empty workspace, Super+K");

  // Whitespace alone trims to nothing and counts as no hotkey, so the accessibility text also
  // drops its comma.
  p.hotkeyShortcut = " \t ";
  EXPECT_EQ(WorkspaceSubtitle::hotkeyText(p), std::nullopt);
  EXPECT_EQ(WorkspaceSubtitle::accessibilityText(p), "Empty workspace");

  // A valid shortcut again, so the disabled flag alone accounts for the missing text.
  p.hotkeyShortcut = "\u2318K";
  p.hotkeyEnabled = false;
  EXPECT_EQ(WorkspaceSubtitle::hotkeyText(p), std::nullopt);
  // Switched back on before the reset, so that the next result depends only on the absent
  // shortcut.
  p.hotkeyEnabled = true;
  p.hotkeyShortcut.reset();
  EXPECT_EQ(WorkspaceSubtitle::hotkeyText(p), std::nullopt);
}

// Length can't decide the answer: the joined family is five code points and passes, while two
// rockets are only two and fail. The cut-off row holds the first three bytes of the rocket's
// four-byte UTF-8 form, so malformed input must give false.
TEST(SingleEmoji, OneEmojiCharacterIsTextEverythingElseASymbolName) {
  struct Case {
    const char* text;
    bool emoji;
  } cases[] = {
      {"\U0001F680", true},                                  // rocket
      {"\U0001F600", true},                                  // grinning face
      {"\U0001F1EB\U0001F1F7", true},                        // a flag: two regional indicators
      {"\u2764\uFE0F", true},                                // heart with its emoji presentation
      {"\U0001F680\uFE0F", true},                            //
      {"\U0001F44D\U0001F3FD", true},                        // with a skin tone
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", true},  // a joined family
      {"7", true},                                           // digits carry the Emoji property
      {"#", true},                                           //
      {"\U0001F1EB", false},                                 // a lone regional indicator
      {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", false},   // two flags
      {"\U0001F680\U0001F680", false},                       // two emoji
      {"\U0001F680a", false},                                //
      {"a\U0001F680", false},                                //
      {"star.fill", false},                                  //
      {"folder", false},                                     //
      {"a", false},                                          //
      {"", false},                                           //
      {"\xF0\x9F\x9A", false},                               // a cut-off scalar
      {"\U0001F680\xF0\x9F", false},                         // an emoji followed by a cut-off scalar
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isSingleEmoji(c.text), c.emoji);
  }
}

}  // namespace
}  // namespace lw
