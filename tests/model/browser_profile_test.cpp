/*
 * Checks the JSON form of a browser profile in both directions, and the setters that treat a
 * profile as having one browser. Reading takes either a "browsers" array or flat browser keys, and
 * may hand the workspace-level window placement to the first group. Writing emits the array and
 * repeats the first group's values in the flat keys. The reading cases build their text from the
 * parts of Legacy, compare the error, and look into the decoded value only where success is
 * expected. Desktop data stays out of this JSON form but does count for equality and hash.
 */
#include "model/browser_profile.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"
#include "sample_workspace.h"

namespace lw {
namespace {

using testing::fixedId;
using testing::readError;
using testing::written;

// Must equal the text of fixedId(1), since the writing test sets that id and expects this string.
const std::string kId = "00000000-0000-4000-8000-000000000001";
// Used by each group that group() builds, so the case with two groups also shows that a repeated
// id is accepted on reading.
const std::string kGroupId = "00000000-0000-4000-8000-000000000010";

// The legacy form, built from parts so that each case changes only what it is about.
struct Legacy {
  std::string browsers;  // the value of "browsers", or empty for no key
  // This part and the placement end in their own comma, so a case can empty or replace either one
  // and still get valid JSON.
  std::string single = R"("browserType":"Safari","profileDirectory":"Work","urls":["https://a.org","https://b.org"],)";
  std::string placement =
      R"("windowArrangement":"leftHalf","preferredMonitor":"Monitor 2","preferredDesktop":3,"savedWindowPosition":[1,2],"savedWindowSize":[3,4],)";
  // Comes last and so has no trailing comma. It leaves out "leaveMinimizedApps" and
  // "browserShortcutEnabled", which lets the first case check that both read as false when
  // missing.
  std::string rest =
      R"("applications":[],"folders":[],"environmentCredentials":[],"terminalSettings":{"shellType":"zsh","customCommands":[]},"quickLinks":[],"hotkeyEnabled":false,"iconSymbol":"💼","quitAppsBeforeSwitching":false,"quitIrrelevantApps":false,"whitelistApps":[],"profileColor":"Blue","monitorArrangements":[],"savedMonitorContexts":[])";

  std::string text() const {
    std::string out = R"({"id":")" + kId + R"(","name":"Work",)";
    // An empty string leaves the key out, while the text "null" writes the key with a null value;
    // the cases need both forms.
    if (!browsers.empty()) out += R"("browsers":)" + browsers + ",";
    return out + single + placement + rest + "}";
  }
};

// The extra text must start with a comma, because it is appended after the last key. Without it
// the group has no placement keys and reads with the default placement.
std::string group(const std::string& extra = "") {
  return R"({"id":")" + kGroupId + R"(","browserType":"Firefox","profileDirectory":"p","urls":["https://c.org"])" +
         extra + "}";
}

TEST(BrowserProfileLegacy, ReadingCases) {
  // An error of "ok" means that reading must succeed. The failing cases have no value to inspect
  // and pass nullptr as their check.
  struct Case {
    const char* name;
    Legacy legacy;
    std::string error;
    std::function<void(const BrowserProfile&)> check;
  };
  // Changes the flat browser keys and keeps the workspace placement, with no "browsers" key.
  auto withSingle = [](std::string single) {
    Legacy l;
    l.single = std::move(single);
    return l;
  };
  // The flat keys are removed unless the caller passes them, so a case shows by default that the
  // array is enough without them.
  auto withBrowsers = [](std::string browsers, std::string single = "") {
    Legacy l;
    l.browsers = std::move(browsers);
    l.single = std::move(single);
    return l;
  };
  auto withPlacement = [](Legacy l, std::string placement) {
    l.placement = std::move(placement);
    return l;
  };
  Case cases[] = {
      {"flat Safari becomes one group with the workspace's id and placement", Legacy{}, "ok",
       [](const BrowserProfile& p) {
         // Stops the check here if the list is empty, as the index below would then be out of
         // range.
         ASSERT_EQ(p.browsers.size(), 1u);
         const auto& g = p.browsers[0];
         // The group made from flat keys borrows the workspace's id, since the flat form has none
         // of its own for it.
         EXPECT_EQ(g.id, p.id);
         EXPECT_EQ(g.browserType, BrowserType::safari);
         EXPECT_EQ(g.urls(), (URLList{"https://a.org", "https://b.org"}));
         EXPECT_FALSE(g.windowURLs());
         EXPECT_EQ(g.windowArrangement, WindowArrangement::leftHalf);
         EXPECT_EQ(g.preferredMonitor, "Monitor 2");
         EXPECT_EQ(g.preferredDesktop, 3);
         EXPECT_EQ(g.savedWindowPosition, (Point{1, 2}));
         EXPECT_EQ(g.savedWindowSize, (Size{3, 4}));
         // A placement taken from the workspace level does not count as assigned by the user, even
         // though a monitor and a Desktop were given.
         EXPECT_FALSE(g.desktopWasUserAssigned || g.monitorWasUserAssigned);
         EXPECT_FALSE(p.leaveMinimizedApps);
         EXPECT_FALSE(p.browserShortcutEnabled);
         EXPECT_FALSE(p.spaceLayouts || p.spaceMapsByDisplay);
       }},
      {"flat no browser drops everything",
       withSingle(R"("browserType":"No Browser Selected","profileDirectory":"x","urls":["u"],)"), "ok",
       [](const BrowserProfile& p) { EXPECT_TRUE(p.browsers.empty()); }},
      {"flat no browser still needs its keys", withSingle(R"("browserType":"No Browser Selected","urls":[],)"),
       "x.profileDirectory: required key is missing", nullptr},
      {"flat without urls", withSingle(R"("browserType":"Safari","profileDirectory":"",)"),
       "x.urls: required key is missing", nullptr},
      {"flat browser type outside the list", withSingle(R"("browserType":"safari","profileDirectory":"","urls":[],)"),
       "x.browserType: unknown value", nullptr},
      {"browsers null reads like missing", withBrowsers("null", Legacy{}.single), "ok",
       [](const BrowserProfile& p) {
         ASSERT_EQ(p.browsers.size(), 1u);
         EXPECT_EQ(p.browsers[0].id, p.id);
       }},
      {"browsers present without the flat keys", withBrowsers("[" + group() + "]"), "ok",
       [](const BrowserProfile& p) {
         ASSERT_EQ(p.browsers.size(), 1u);
         // At the default placement, the first group takes the workspace-level one.
         EXPECT_EQ(p.browsers[0].windowArrangement, WindowArrangement::leftHalf);
         // The group's own JSON names no monitor or size; these values come from the placement
         // part of Legacy.
         EXPECT_EQ(p.browsers[0].preferredMonitor, "Monitor 2");
         EXPECT_EQ(p.browsers[0].savedWindowSize, (Size{3, 4}));
       }},
      {"first group with its own monitor keeps its placement",
       withBrowsers("[" + group(R"(,"preferredMonitor":"any monitor")") + "," + group() + "]"), "ok",
       [](const BrowserProfile& p) {
         // This differs from the default "Any Monitor" in letter case alone, yet that is enough to
         // count as the group's own choice.
         EXPECT_EQ(p.browsers[0].preferredMonitor, "any monitor");
         EXPECT_EQ(p.browsers[0].windowArrangement, WindowArrangement::none);
         EXPECT_EQ(p.browsers[1].preferredMonitor, "Any Monitor");  // later groups never change
       }},
      {"first group with a saved size keeps its placement",
       withBrowsers("[" + group(R"(,"savedWindowSize":[9,9])") + "]"), "ok",
       [](const BrowserProfile& p) {
         // The placement is taken whole or not at all. One saved size of its own keeps the group
         // from receiving leftHalf or the position [1,2], so the fields are not merged one by one.
         EXPECT_EQ(p.browsers[0].windowArrangement, WindowArrangement::none);
         EXPECT_FALSE(p.browsers[0].savedWindowPosition);
       }},
      {"empty browsers stay empty", withBrowsers("[]", Legacy{}.single), "ok",
       [](const BrowserProfile& p) { EXPECT_TRUE(p.browsers.empty()); }},
      {"browsers present still need windowArrangement",
       withPlacement(withBrowsers("[]"), R"("preferredMonitor":"Any Monitor",)"),
       "x.windowArrangement: required key is missing", nullptr},
      {"browsers present still need preferredMonitor",
       withPlacement(withBrowsers("[]"), R"("windowArrangement":"none",)"),
       "x.preferredMonitor: required key is missing", nullptr},
      {"group without urls fails the workspace",
       withBrowsers(R"([{"id":")" + kGroupId + R"(","browserType":"Firefox","profileDirectory":""}])"),
       "x.browsers[0].urls: required key is missing", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // readError discards the value it reads, so a successful case is decoded a second time for its
    // check.
    EXPECT_EQ(readError<BrowserProfile>(c.legacy.text()), c.error);
    if (c.check && c.error == "ok") c.check(json::decodeText<BrowserProfile>(c.legacy.text()));
  }

  Legacy badColor;
  // The search includes the quotes, and 6 is the length of "Blue" with them. If that text left the
  // rest part, find would return npos and replace would throw.
  badColor.rest.replace(badColor.rest.find("\"Blue\""), 6, "\"blue\"");
  // One bad profile fails the whole list, and the path names its position: the first entry is
  // good, so the error is at profiles[1].
  EXPECT_EQ(readError<std::vector<BrowserProfile>>("[" + Legacy{}.text() + "," + badColor.text() + "]", "profiles"),
            "profiles[1].profileColor: unknown value");
}

TEST(BrowserProfileLegacy, WritesTheFlatKeysFromTheFirstGroup) {
  BrowserProfile p;
  p.id = fixedId(1);
  p.name = "Empty";
  p.iconSymbol = "x";
  // With no groups the flat keys are still written, using the values of no browser: "No Browser
  // Selected", an empty directory and no URLs. The adjacent raw strings join into one text, so key
  // order is checked across them.
  EXPECT_EQ(
      written(p),
      R"({"id":")" + kId +
          R"(","name":"Empty","browsers":[],"browserType":"No Browser Selected","profileDirectory":"","urls":[],)"
          R"("applications":[],"folders":[],"environmentCredentials":[],"terminalSettings":{"shellType":"zsh","customCommands":[]},"quickLinks":[],)"
          R"("hotkeyEnabled":false,"iconSymbol":"x","quitAppsBeforeSwitching":false,"quitIrrelevantApps":false,"leaveMinimizedApps":false,)"
          R"("whitelistApps":[],"profileColor":"Blue","windowArrangement":"none","preferredMonitor":"Any Monitor","browserShortcutEnabled":false,)"
          R"("monitorArrangements":[],"savedMonitorContexts":[]})");
  EXPECT_EQ(testing::roundTrip(p), p);

  // A rich workspace round-trips except for its Desktop data, which the legacy form does not carry.
  BrowserProfile rich = testing::richWorkspace();
  auto text = written(rich);
  // Searching for several keys as one piece checks their values and also that they are written
  // side by side in this order.
  EXPECT_NE(
      text.find(R"("browserType":"Firefox","profileDirectory":"default-release","urls":["https:\/\/mail.example.org")"),
      std::string::npos);
  EXPECT_NE(
      text.find(
          R"("windowArrangement":"leftHalf","preferredMonitor":"Monitor 2","preferredDesktop":2,"savedWindowPosition":[10.0,20.0],"savedWindowSize":[1280.0,800.0],"browserShortcutEnabled":true,"browserShortcut":"cmd+opt+b")"),
      std::string::npos);
  BrowserProfile back = json::decodeText<BrowserProfile>(text);
  // The text was written while rich still had its Desktop data, so its absence here shows that the
  // JSON form dropped it.
  EXPECT_FALSE(back.spaceLayouts || back.spaceMapsByDisplay);
  // Clearing the two fields on the original lets the comparison below cover everything else.
  rich.spaceLayouts.reset();
  rich.spaceMapsByDisplay.reset();
  EXPECT_EQ(back, rich);
}

TEST(BrowserProfile, SingleBrowserSetters) {
  BrowserProfile p;
  EXPECT_EQ(p.browserType(), BrowserType::none);
  // Setting a value on a profile without groups creates the first group to hold it.
  p.setProfileDirectory("Profile 3");
  ASSERT_EQ(p.browsers.size(), 1u);
  // The created group gets an id of its own, unlike a group read from the flat keys.
  EXPECT_NE(p.browsers[0].id, p.id);
  EXPECT_EQ(p.profileDirectory(), "Profile 3");
  // Undoing the one change must give a default group with the same id, which proves that the
  // setter touched nothing else.
  BrowserGroup expected = p.browsers[0];
  expected.profileDirectory = "";
  EXPECT_EQ(expected, BrowserGroup(p.browsers[0].id));

  BrowserProfile q;
  // Even setting an absent value creates a group. The two setters after it reuse that group, so
  // the count stays at 1.
  q.setPreferredDesktop(std::nullopt);
  EXPECT_EQ(q.browsers.size(), 1u);
  q.setBrowserType(BrowserType::brave);
  q.setPreferredDesktop(4);
  EXPECT_EQ(q.browsers.size(), 1u);
  EXPECT_EQ(q.browserType(), BrowserType::brave);
  EXPECT_EQ(q.preferredDesktop(), 4);
}

TEST(BrowserProfile, EqualityAndHashCoverDesktopData) {
  BrowserProfile a = testing::richWorkspace();
  BrowserProfile b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<BrowserProfile>{}(a), std::hash<BrowserProfile>{}(b));
  // Changes a single number deep inside the map. The sample must contain this display, as at()
  // throws for a missing key, and must have a count other than 5 there.
  b.spaceMapsByDisplay->at("DISPLAY-A").lastSeenSpaceCount = 5;
  EXPECT_NE(a, b);
  EXPECT_NE(std::hash<BrowserProfile>{}(a), std::hash<BrowserProfile>{}(b));
}

}  // namespace
}  // namespace lw
