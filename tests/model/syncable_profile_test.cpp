/*
 * Pins how a SyncableProfile is read from JSON and written to it. Record builds a record's text
 * from fragments, with syncableGroup and app supplying the nested ones, so that a case can change
 * one part of a valid record. The reading test runs a table of such records and checks either the
 * error path or the repaired result. The writing tests fix the key order, the omission of absent
 * values and the sorted form. Reading is not the exact reverse of writing: a first browser group
 * without a placement of its own takes over the record's.
 */
#include "model/syncable_profile.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"

namespace lw {
namespace {

using testing::readError;
using testing::written;

// Ids as text, since they are pasted into JSON. The first is the record's own id, which a repaired
// group must take over; the second belongs to groups given explicitly.
const std::string kSyncableId = "00000000-0000-4000-8000-000000000001";
const std::string kSyncableGroupId = "00000000-0000-4000-8000-000000000010";

// With its defaults this is a valid record that has no "browsers" key. The fragments single and
// placement end in a comma, so setting one to an empty string removes its keys and leaves the JSON
// well formed; browsers and applications hold bare values.
struct Record {
  std::string browsers;  // the value of "browsers", or empty for no key
  std::string single = R"("browserType":"Safari","profileDirectory":"Work","urls":["https://a.org","https://b.org"],)";
  std::string placement = R"("windowArrangement":"topHalf","preferredMonitor":"Monitor 1","preferredDesktop":2,)";
  std::string applications = "[]";
  // Ends without a comma, so a case can append a key by starting with one. It has no
  // leaveMinimizedApps key, which must then read as false.
  std::string rest =
      R"("folders":[],"environmentCredentials":[],"terminalSettings":{"shellType":"zsh","customCommands":[]},"quickLinks":[],"hotkeyEnabled":false,"iconSymbol":"💼","quitAppsBeforeSwitching":false,"quitIrrelevantApps":false,"whitelistApps":[],"profileColor":"Blue","browserShortcutEnabled":false,"monitorArrangements":[])";

  std::string text() const {
    std::string out = R"({"id":")" + kSyncableId + R"(","name":"Work",)";
    // An empty string leaves the key out, whereas "[]" writes an empty list. The reader treats the
    // two differently: only a missing key can lead to a group built from the single-browser
    // fields.
    if (!browsers.empty()) out += R"("browsers":)" + browsers + ",";
    return out + single + placement + R"("applications":)" + applications + "," + rest + "}";
  }
};

// Anything passed in extra must begin with a comma. Without it the group has no placement keys,
// which is allowed and reads as no arrangement, "Any Monitor" and no desktop. Each call uses the
// same id.
std::string syncableGroup(const std::string& extra = "") {
  return R"({"id":")" + kSyncableGroupId + R"(","browserType":"Firefox","profileDirectory":"p","urls":[])" + extra +
         "}";
}

// Returns a whole array with one application, not a bare object. The arrangement and monitor keys
// are left to the caller, because both are required and some cases test their absence; keys must
// begin with a comma.
std::string app(const std::string& keys) {
  return R"([{"id":"00000000-0000-4000-8000-000000000020","name":"A","path":"/a","isEnabled":true,"customOptions":[])" +
         keys + "}]";
}

// Runs each record through the reader and compares the error. Rows expected to read "ok" also have
// a check on the result, while error rows pass nullptr.
TEST(SyncableProfile, ReadingRepairs) {
  struct Case {
    const char* name;
    Record record;
    std::string error;
    std::function<void(const SyncableProfile&)> check;
  };
  auto withBrowsers = [](std::string b) {
    Record r;
    r.browsers = std::move(b);
    return r;
  };
  auto withApps = [](std::string a) {
    Record r;
    r.applications = std::move(a);
    return r;
  };
  Case cases[] = {
      {"no browsers and no browser",
       [] {
         // "No Browser Selected" is the text for BrowserType::none. No group is made for it, so
         // the address "x" does not end up in one.
         Record r;
         r.single = R"("browserType":"No Browser Selected","profileDirectory":"","urls":["x"],)";
         return r;
       }(),
       "ok", [](const SyncableProfile& p) { EXPECT_TRUE(p.browsers.empty()); }},
      {"no browsers and Safari", Record{}, "ok",
       [](const SyncableProfile& p) {
         // The record names Safari but has no list of groups, so one group is built from the
         // single-browser fields and the record's placement, under the record's own id. The
         // desktop 2 is copied, yet the user-assigned flags stay false. The count is asserted
         // first because element 0 is used next.
         ASSERT_EQ(p.browsers.size(), 1u);
         const auto& g = p.browsers[0];
         EXPECT_EQ(g.id, p.id);
         EXPECT_EQ(g.browserType, BrowserType::safari);
         EXPECT_EQ(g.profileDirectory, "Work");
         EXPECT_EQ(g.urls, (URLList{"https://a.org", "https://b.org"}));
         EXPECT_FALSE(g.windowURLs);
         EXPECT_EQ(g.windowArrangement, WindowArrangement::topHalf);
         EXPECT_EQ(g.preferredMonitor, "Monitor 1");
         EXPECT_EQ(g.preferredDesktop, 2);
         EXPECT_FALSE(g.desktopWasUserAssigned || g.monitorWasUserAssigned);
         EXPECT_FALSE(p.leaveMinimizedApps);
       }},
      {"empty browsers stay empty", withBrowsers("[]"), "ok",
       [](const SyncableProfile& p) { EXPECT_TRUE(p.browsers.empty()); }},
      {"first group at the default placement takes the record's",
       withBrowsers("[" + syncableGroup() + "," + syncableGroup() + "]"), "ok",
       [](const SyncableProfile& p) {
         // Only the first group is repaired: it gets topHalf, "Monitor 1" and 2 from the record,
         // while the second, written the same way, keeps its defaults.
         EXPECT_EQ(p.browsers[0].windowArrangement, WindowArrangement::topHalf);
         EXPECT_EQ(p.browsers[0].preferredMonitor, "Monitor 1");
         EXPECT_EQ(p.browsers[0].preferredDesktop, 2);
         EXPECT_EQ(p.browsers[1].windowArrangement, WindowArrangement::none);
         EXPECT_FALSE(p.browsers[1].preferredDesktop);
         EXPECT_FALSE(p.browsers[0].desktopWasUserAssigned);
       }},
      {"first group with its own desktop keeps its placement",
       withBrowsers("[" + syncableGroup(R"(,"preferredDesktop":1)") + "]"), "ok",
       [](const SyncableProfile& p) {
         // One placement value of its own is enough to stop the repair as a whole: with desktop 1
         // given, the arrangement stays none instead of becoming topHalf.
         EXPECT_EQ(p.browsers[0].windowArrangement, WindowArrangement::none);
         EXPECT_EQ(p.browsers[0].preferredDesktop, 1);
       }},
      {"first group with its own arrangement keeps its placement",
       withBrowsers("[" + syncableGroup(R"(,"windowArrangement":"center")") + "]"), "ok",
       [](const SyncableProfile& p) { EXPECT_EQ(p.browsers[0].preferredMonitor, "Any Monitor"); }},
      {"application without flags", withApps(app(R"(,"windowArrangement":"none","preferredMonitor":"m")")), "ok",
       [](const SyncableProfile& p) {
         // Missing flags read as false. The next two rows show that an application must have both
         // arrangement and monitor, unlike a browser group, which may lack them.
         EXPECT_FALSE(p.applications[0].desktopWasUserAssigned || p.applications[0].monitorWasUserAssigned);
       }},
      {"application without arrangement", withApps(app(R"(,"preferredMonitor":"m")")),
       "x.applications[0].windowArrangement: required key is missing", nullptr},
      {"application without monitor", withApps(app(R"(,"windowArrangement":"none")")),
       "x.applications[0].preferredMonitor: required key is missing", nullptr},
      {"no single-browser keys",
       [] {
         // The single-browser keys stay required even when a browsers list is present.
         Record r;
         r.browsers = "[]";
         r.single = "";
         return r;
       }(),
       "x.browserType: required key is missing", nullptr},
      {"group browser type outside the list",
       withBrowsers(R"([{"id":")" + kSyncableGroupId + R"(","browserType":"Chrome","profileDirectory":"","urls":[]}])"),
       "x.browsers[0].browserType: unknown value", nullptr},
      {"record arrangement outside the list",
       [] {
         Record r;
         // Differs from the accepted "center" only in its capital letter. The trailing comma must
         // stay, as text() puts the next key directly after it.
         r.placement = R"("windowArrangement":"Center","preferredMonitor":"m",)";
         return r;
       }(),
       "x.windowArrangement: unknown value", nullptr},
      {"colour outside the list",
       [] {
         Record r;
         // 6 is the length of "Blue" with its two quotes. The search relies on the default text of
         // rest holding that word.
         r.rest.replace(r.rest.find("\"Blue\""), 6, "\"Azure\"");
         return r;
       }(),
       "x.profileColor: unknown value", nullptr},
      {"layout type outside the list",
       [] {
         Record r;
         r.rest +=
             R"(,"spaceLayouts":[{"displayIdentity":"D","spaceIndex":1,"spaceType":"User","windowPlacements":[]}])";
         return r;
       }(),
       "x.spaceLayouts[0].spaceType: unknown value", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readError<SyncableProfile>(c.record.text()), c.error);
    // Reads the text a second time to get the value, as readError gives only a message. Calling an
    // empty std::function would throw, hence the test on check.
    if (c.check && c.error == "ok") c.check(json::decodeText<SyncableProfile>(c.record.text()));
  }
  // One bad record fails the whole array.
  Record bad;
  bad.browsers = R"([{"id":")" + kSyncableGroupId +
                 R"(","browserType":"Firefox","profileDirectory":"","urls":[],"windowArrangement":"LeftHalf"}])";
  // The second argument replaces x as the root name in the path, and index 1 shows that the good
  // record before it was passed.
  EXPECT_EQ(readError<std::vector<SyncableProfile>>("[" + Record{}.text() + "," + bad.text() + "]", "profiles"),
            "profiles[1].browsers[0].windowArrangement: unknown value");
}

TEST(SyncableProfile, WritesLeaveMinimizedAppsLastAndOmitsAbsentValues) {
  SyncableProfile p;
  p.id = *Uuid::parse(kSyncableId);
  p.name = "W";
  // Four optional values are unset and have no key at all: hotkeyShortcut, preferredDesktop,
  // browserShortcut and spaceLayouts. Empty strings and empty lists are written.
  EXPECT_EQ(
      written(p),
      R"({"id":")" + kSyncableId +
          R"(","name":"W","browsers":[],"browserType":"No Browser Selected","profileDirectory":"","urls":[],)"
          R"("applications":[],"folders":[],"environmentCredentials":[],"terminalSettings":{"shellType":"zsh","customCommands":[]},"quickLinks":[],)"
          R"("hotkeyEnabled":false,"iconSymbol":"","quitAppsBeforeSwitching":false,"quitIrrelevantApps":false,"whitelistApps":[],"profileColor":"Blue",)"
          R"("windowArrangement":"none","preferredMonitor":"Any Monitor","browserShortcutEnabled":false,"monitorArrangements":[],"leaveMinimizedApps":false})");
  EXPECT_EQ(testing::roundTrip(p), p);

  // An empty list, not an absent one: it must be written as [] and not be dropped.
  p.spaceLayouts = std::vector<SpaceLayout>{};
  p.hotkeyShortcut = "cmd+1";
  p.preferredDesktop = 1;
  p.browserShortcut = "cmd+2";
  p.monitorArrangements = {
      SyncableMonitorArrangement{*Uuid::parse(kSyncableGroupId), "Desk", Date::fromReferenceSeconds(5)}};
  std::string text = written(p);
  EXPECT_NE(text.find(R"("hotkeyShortcut":"cmd+1","iconSymbol")"), std::string::npos);
  // Compares a run of neighbouring keys up to the closing brace, so leaveMinimizedApps must stay
  // last even when spaceLayouts is written. The date 5 appears as 5.0.
  EXPECT_NE(
      text.find(
          R"("preferredDesktop":1,"browserShortcutEnabled":false,"browserShortcut":"cmd+2","monitorArrangements":[{"id":")" +
          kSyncableGroupId + R"(","name":"Desk","createdDate":5.0}],"spaceLayouts":[],"leaveMinimizedApps":false})"),
      std::string::npos)
      << text;
  EXPECT_EQ(testing::roundTrip(p), p);  // an empty layout list stays a list

  // Writing a first group at the default placement under a record with its own placement, and
  // reading it back, moves the record's placement into the group.
  SyncableProfile q = p;
  SyncableBrowserGroup g;
  g.id = *Uuid::parse(kSyncableGroupId);
  q.browsers = {g};
  q.windowArrangement = WindowArrangement::center;
  // q still has desktop 1 from p, and its group has no placement, so the value read back differs
  // from q and only the group's new values are checked.
  auto back = testing::roundTrip(q);
  EXPECT_EQ(back.browsers[0].windowArrangement, WindowArrangement::center);
  EXPECT_EQ(back.browsers[0].preferredDesktop, 1);
}

TEST(SyncableProfile, SortedKeysPayload) {
  SyncableProfile p;
  p.id = *Uuid::parse(kSyncableId);
  p.name = "W/1";
  std::string sorted = p.sortedKeysJson();
  // Capitals sort before small letters here: browserShortcutEnabled and browserType come ahead of
  // browsers, which a sort that ignored case would place between them.
  EXPECT_TRUE(sorted.starts_with(R"({"applications":[],"browserShortcutEnabled":false,"browserType":)")) << sorted;
  // The slash is written with a backslash in this form. Both spellings mean the same in JSON, so
  // the text still reads back to an equal profile.
  EXPECT_NE(sorted.find(R"("name":"W\/1")"), std::string::npos);
  EXPECT_EQ(json::decodeText<SyncableProfile>(sorted), p);
}

}  // namespace
}  // namespace lw
