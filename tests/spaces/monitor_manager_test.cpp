/*
 * Checks how a monitor label becomes a number, how per-application monitor preferences are stored,
 * and how a manager moves running applications' windows to the display they name. The manager
 * tests share one fixture of fakes: preferences are written to in-memory settings first, then the
 * manager is built over them. A move is asked for by a call, but its steps wait in the manual
 * executor until the test advances the fake clock. Results are read from three places: the fake
 * window system's frames and recorded calls, the stored settings text, and captured log lines.
 */
#include "spaces/monitor_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

// Each label is read under both rules, and an empty optional means no number was found. The
// default rule takes the number directly after "Monitor ", or a bare number such as "7", and
// allows a suffix like " (Main)". The trimming rule also skips spaces and tabs around the number
// but not a newline, so "Monitor 2\n" fails under both. Range is not judged here: 0 and -1 parse
// as they stand, and it is the caller that has to cope with a number no display has.
TEST(PreferredMonitorLabelTest, ParsingWithAndWithoutTrimming) {
  struct Case {
    const char* label;
    std::optional<long long> exact;    // finding the label's display
    std::optional<long long> trimmed;  // the conflict scan's monitor number
  };
  const std::vector<Case> cases = {
      {"Monitor 2", 2, 2},
      {"Monitor 2 (Main)", 2, 2},
      {"Monitor 0", 0, 0},
      {"Monitor -1", -1, -1},
      {"Monitor +3", 3, 3},
      {"Monitor x", {}, {}},
      {"Monitor ", {}, {}},
      {"Monitor +-1", {}, {}},
      {"Any available", {}, {}},
      {"7", 7, 7},
      // White space around the number: only the trimming rule reads through it.
      {"Monitor 2 ", {}, 2},
      {"Monitor  2 ", {}, 2},
      {"Monitor \t-2 ", {}, -2},
      {"Monitor 2\n", {}, {}},
      {"Monitor    ", {}, {}},
      {"Monitor 2 2", {}, {}},
      {"Monitor + 2", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preferredMonitorNumber(c.label), c.exact) << c.label;
    EXPECT_EQ(preferredMonitorNumber(c.label, MonitorNumberSpaces::trimmed), c.trimmed) << c.label;
  }
}

// The id is written out but not taken back: fromJson gives the entry a new one. An id therefore
// identifies an entry only within the list that was read, not across reads.
TEST(AppMonitorPreferenceTest, JsonRoundTripGetsFreshIds) {
  AppMonitorPreference p{Uuid::random(), "Term", "org.example.Term", "Monitor 2", false};
  json::Json j = p.toJson();
  EXPECT_EQ(j.at("id"), p.id.str());
  // Pins the order of the keys in the stored text, with the identity directly after the name.
  EXPECT_EQ(json::dumpCompact(j).find(R"("appName":"Term","appBundleIdentifier")") != std::string::npos, true);
  auto back = AppMonitorPreference::fromJson(j, "");
  EXPECT_NE(back.id, p.id);
  // Equality covers the id as well, so it is copied over before comparing; what is left to differ
  // is the other fields.
  back.id = p.id;
  EXPECT_EQ(back, p);
}

// The monitor a launch gives the window a start of the application opens.
TEST(DisplayConfigurationTest, ThePreferredMonitorOfAnApplicationIsANumberedMonitorItAdjustsTo) {
  auto settings = Settings::inMemory();
  DisplayConfiguration config(*settings);
  // The identity doubles as the name, and autoAdjust is on unless a case turns it off.
  auto preference = [](std::string id, std::string monitor, bool adjust = true) {
    AppMonitorPreference p;
    p.appName = id;
    p.appIdentity = std::move(id);
    p.preferredMonitor = std::move(monitor);
    p.autoAdjust = adjust;
    return p;
  };
  config.setAppMonitorPreferences({preference("two", "Monitor 2"), preference("main", "Monitor 1 (Main)"),
                                   preference("any", "Any available"), preference("off", "Monitor 2", false)});
  // The answer is a normalised label, not the stored text: "Monitor 1 (Main)" comes back as
  // "Monitor 1". Nothing is returned for a label without a number, for an entry with autoAdjust
  // off, or for an application not in the list.
  EXPECT_EQ(config.preferredMonitorOf("two"), "Monitor 2");
  EXPECT_EQ(config.preferredMonitorOf("main"), "Monitor 1");
  EXPECT_EQ(config.preferredMonitorOf("any"), std::nullopt);
  EXPECT_EQ(config.preferredMonitorOf("off"), std::nullopt);
  EXPECT_EQ(config.preferredMonitorOf("none"), std::nullopt);
}

// Constructing a DisplayConfiguration both reads and repairs the stored value: a missing or
// unreadable list leaves "[]" in the settings, so merely creating one can write.
TEST(DisplayConfigurationTest, StoredListOrNothing) {
  auto settings = Settings::inMemory();
  DisplayConfiguration first(*settings);  // nothing stored: no preference at all, saved
  EXPECT_TRUE(first.appMonitorPreferences().empty());
  EXPECT_EQ(settings->data(DisplayConfiguration::kAppPreferencesKey), "[]");

  settings->setData(DisplayConfiguration::kAppPreferencesKey,
                    R"([{"appName":"A","appBundleIdentifier":"a","preferredMonitor":"Monitor 1","autoAdjust":true}])");
  DisplayConfiguration second(*settings);
  ASSERT_EQ(second.appMonitorPreferences().size(), 1u);
  // The copy keeps the id that this instance gave the entry, and that id is what lets the update
  // below find it.
  auto pref = second.appMonitorPreferences()[0];
  pref.preferredMonitor = "Monitor 2";
  second.updateAppMonitorPreference(pref);
  // A new instance reads from the settings, so this shows that the update was saved and not just
  // held in memory.
  EXPECT_EQ(DisplayConfiguration(*settings).appMonitorPreferences()[0].preferredMonitor, "Monitor 2");
  // Ids are fresh on every read, so an old id matches nothing.
  DisplayConfiguration third(*settings);
  // This id was handed out by the second instance. The third read the same entry under another id,
  // so the update finds no match and changes nothing.
  auto stale = pref;
  stale.preferredMonitor = "Monitor 3";
  third.updateAppMonitorPreference(stale);
  EXPECT_EQ(third.appMonitorPreferences()[0].preferredMonitor, "Monitor 2");

  // One entry without autoAdjust is enough to make the list unreadable, just as text that is not
  // JSON is. Neither is salvaged in part: the result is an empty list, saved as "[]".
  for (const char* unreadable :
       {R"([{"appName":"A","appBundleIdentifier":"a","preferredMonitor":"Monitor 1"}])", "not json"}) {
    settings->setData(DisplayConfiguration::kAppPreferencesKey, unreadable);
    EXPECT_TRUE(DisplayConfiguration(*settings).appMonitorPreferences().empty()) << unreadable;
    EXPECT_EQ(settings->data(DisplayConfiguration::kAppPreferencesKey), "[]") << unreadable;
  }
}

// A stored list is dropped only when it matches a seeded one as a whole, including the order of
// its entries. Any difference counts as the user's choice and keeps all entries, even those that
// still equal a seeded one.
TEST(DisplayConfigurationTest, AListEarlierVersionsSeededIsDroppedUnlessTheUserChangedIt) {
  const std::string firefox =
      R"({"id":"0C1D2E3F-0000-4000-8000-000000000001","appName":"Firefox","appBundleIdentifier":"org.mozilla.firefox","preferredMonitor":"Any available","autoAdjust":true})";
  const std::string terminal =
      R"({"id":"0C1D2E3F-0000-4000-8000-000000000002","appName":"Terminal","appBundleIdentifier":"com.apple.Terminal","preferredMonitor":"Monitor 1","autoAdjust":true})";
  const std::string slack =
      R"({"id":"0C1D2E3F-0000-4000-8000-000000000003","appName":"Slack","appBundleIdentifier":"com.slack.Slack","preferredMonitor":"Any available","autoAdjust":true})";
  const std::string oldest =
      R"([{"appName":"Safari","appBundleIdentifier":"com.apple.Safari","preferredMonitor":"Any available","autoAdjust":true},)"
      R"({"appName":"Xcode","appBundleIdentifier":"com.apple.dt.Xcode","preferredMonitor":"Monitor 1","autoAdjust":true},)"
      R"({"appName":"Slack","appBundleIdentifier":"com.tinyspeck.slackmacgap","preferredMonitor":"Any available","autoAdjust":true}])";
  // Replaces the first occurrence only, and the text must be present, since replacing at a failed
  // find throws. With "Slack\"" the first hit is the end of the appName value, so the bundle
  // identifier "com.slack.Slack" stays as it was.
  auto with = [](std::string entry, const std::string& from, const std::string& to) {
    return entry.replace(entry.find(from), from.size(), to);
  };
  // The kept value is the number of entries left after loading. Zero also means that the removal
  // is logged and "[]" is saved; any other value means the stored text is untouched, character for
  // character.
  struct Case {
    std::string stored;
    std::size_t kept;
  };
  const std::vector<Case> cases = {
      {"[" + firefox + "," + terminal + "," + slack + "]", 0},
      {oldest, 0},
      // The user's own changes keep the whole list: a moved monitor, a switch turned off, an entry
      // removed or added, another order.
      {"[" + firefox + "," + with(terminal, "Monitor 1", "Monitor 2") + "," + slack + "]", 3},
      {"[" + firefox + "," + with(terminal, "true", "false") + "," + slack + "]", 3},
      {"[" + firefox + "," + slack + "]", 2},
      {"[" + terminal + "," + firefox + "," + slack + "]", 3},
      {"[" + firefox + "," + terminal + "," + slack + "," + with(slack, "Slack\"", "Chat\"") + "]", 4},
  };
  for (const auto& c : cases) {
    auto settings = Settings::inMemory();
    settings->setData(DisplayConfiguration::kAppPreferencesKey, c.stored);
    log::Capture capture;
    DisplayConfiguration configuration(*settings);
    EXPECT_EQ(configuration.appMonitorPreferences().size(), c.kept) << c.stored;
    EXPECT_EQ(capture.contains("MonitorManager: Removed the monitor preferences"), c.kept == 0) << c.stored;
    if (c.kept == 0)
      EXPECT_EQ(settings->data(DisplayConfiguration::kAppPreferencesKey), "[]");
    else
      EXPECT_EQ(settings->data(DisplayConfiguration::kAppPreferencesKey), c.stored) << "left as stored";
  }
}

// The clock is declared before the executor because the executor is built from it. Each test holds
// its manager in a local variable, so the manager is destroyed before the fakes it was given.
class MonitorManagerTest : public ::testing::Test {
 protected:
  MonitorManagerTest() {
    // Window space: the primary, and a second monitor to its right, lower down.
    displays.setDisplays(platform::arrangeDisplays({platform::FakeDisplaySource::make("P", {0, 0, 1920, 1080}),
                                                    platform::FakeDisplaySource::make("S", {1920, 200, 1280, 1024})}));
  }
  // Call this before make(): a configuration loads its list when it is constructed.
  void storePreferences(const std::string& json) { settings->setData(DisplayConfiguration::kAppPreferencesKey, json); }
  std::unique_ptr<MonitorManager> make() {
    return std::make_unique<MonitorManager>(*settings, displays, windows, main, clock, running);
  }

  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  platform::FakeDisplaySource displays;
  platform::FakeWindowSystem windows;
  platform::FakeRunningApplications running;
  // Ties an application identity to a process id. Windows are added with that same pid, which is
  // how an application's windows are found.
  void run(std::string id, std::string name, pid_t pid) {
    running.add({.pid = pid, .appIdentity = id, .localizedName = name});
  }
};

TEST_F(MonitorManagerTest, DisplayListFollowsScreenChanges) {
  log::Capture capture;
  auto manager = make();
  auto list = manager->connectedDisplays();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Display 1");
  EXPECT_EQ(list[1].name, "Display 2");
  // The index counts from 0 while the display's name and id count from 1.
  EXPECT_EQ(list[1].index, 1);
  EXPECT_EQ(list[1].resolution, "1280x1024");
  // The listed frame measures y upwards from the bottom of the primary display, unlike window
  // space, where y runs down from its top. The second display starts at 200 and is 1024 high, so
  // its y is 1080 - (200 + 1024) = -144.
  EXPECT_EQ(list[1].frame, (Rect{1920, -144, 1280, 1024}));
  EXPECT_EQ(list[0].id, "1");
  EXPECT_TRUE(list[0].isPrimary);
  EXPECT_FALSE(list[1].isPrimary);
  EXPECT_TRUE(capture.contains("MonitorManager: Detected 2 displays"));

  // A change reported off the main thread is applied there.
  std::thread([&] { displays.setDisplays({}); }).join();
  // The thread has finished, yet the old list still stands: the new one waits in the main executor
  // until it runs.
  EXPECT_EQ(manager->connectedDisplays().size(), 2u);
  main.runUntilIdle();
  EXPECT_TRUE(manager->connectedDisplays().empty());
  EXPECT_TRUE(capture.contains("MonitorManager: Detected 0 displays"));
}

// A move has two timed stages: after 0.5 seconds the application is activated, and 0.3 seconds
// later its windows are placed. The three entries cover a label with a suffix, a monitor number
// that no display has, and an entry with autoAdjust off.
TEST_F(MonitorManagerTest, MovesRunningAppsToTheirDisplayInWindowCoordinates) {
  storePreferences(
      R"j([{"appName":"Term","appBundleIdentifier":"org.example.Term","preferredMonitor":"Monitor 2 (Main)","autoAdjust":true},
    {"appName":"Other","appBundleIdentifier":"org.example.Other","preferredMonitor":"Monitor 9","autoAdjust":true},
    {"appName":"Off","appBundleIdentifier":"org.example.Off","preferredMonitor":"Monitor 2","autoAdjust":false}])j");
  windows.addWindow({.number = 11, .pid = 100, .frame = {50, 50, 400, 300}});
  windows.addWindow({.number = 12, .pid = 100, .frame = {60, 60, 400, 300}});
  windows.addWindow({.number = 21, .pid = 200, .frame = {1950, 250, 400, 300}});
  windows.addWindow({.number = 31, .pid = 300, .frame = {10, 10, 400, 300}});
  run("org.example.Term", "Term", 100);
  run("org.example.Other", "Other", 200);
  run("org.example.Off", "Off", 300);
  auto manager = make();
  log::Capture capture;
  manager->applyMonitorPreferencesToRunningApps();
  EXPECT_TRUE(windows.calls().empty());  // half a second later
  main.advanceBy(Seconds(0.5));
  // The application comes forward first; its windows move in a later step, not after a wait.
  EXPECT_EQ(windows.window(12)->frame.origin, (Point{60, 60}));
  // One placing step each for Term and Other; Off has scheduled nothing.
  EXPECT_EQ(main.pendingCount(), 2u);
  main.advanceBy(Seconds(0.3));
  // Monitor 2's top-left in window coordinates is (1920, 200); the front window (12, opened last)
  // goes there and stays in front.
  EXPECT_EQ(windows.window(12)->frame.origin, (Point{2020, 300}));
  // Windows are placed front to back, the first 100 in from the display's corner and the next
  // another 30 along and down: 1920 + 100 + 30 = 2050 and 200 + 100 + 30 = 330.
  EXPECT_EQ(windows.window(11)->frame.origin, (Point{2050, 330}));
  auto calls = windows.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "activate 12"), calls.end());
  // Only the front window is activated; raising window 11 as well would put it over window 12.
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "activate 11"), calls.end());
  // An unknown monitor number falls back to the first display.
  EXPECT_EQ(windows.window(21)->frame.origin, (Point{100, 100}));
  EXPECT_EQ(windows.window(31)->frame.origin, (Point{10, 10}));
  EXPECT_TRUE(capture.contains("MonitorManager: Found running app Term, applying monitor preference"));
  EXPECT_FALSE(capture.contains("Found running app Off"));
  EXPECT_TRUE(capture.contains("MonitorManager: SUCCESS: Moved Term to display (org.example.Term -> Display 2)"));
  // The two advances, 0.5 and 0.3, are all that moved the clock, so neither stage spends time of
  // its own on it.
  EXPECT_EQ(clock.elapsed(), Seconds(0.8));

  // A window that stays where it is is reported, not counted as moved.
  windows.setApplyWrites(false);
  for (platform::WindowNumber w : {11, 12}) windows.update(w, [](auto& window) { window.frame.origin = {0, 0}; });
  capture.clear();
  // A request for one application goes through the same two stages, hence the single advance of
  // 0.8.
  manager->applyMonitorPreference("org.example.Term");
  main.advanceBy(Seconds(0.8));
  EXPECT_TRUE(capture.contains(
      "MonitorManager: WARNING: Term did not reach the display: 0 of 2 windows moved (org.example.Term -> Display 2)"));
}

// Both windows start on the second monitor, so a leftover default sending either application to
// the first display would show up as a recorded call.
TEST_F(MonitorManagerTest, NothingStoredMovesNoRunningApplication) {
  // The desktop's terminal and Firefox as the apps layer reports them, on the second monitor.
  windows.addWindow({.number = 41, .pid = 400, .frame = {1950, 250, 400, 300}});
  windows.addWindow({.number = 42, .pid = 401, .frame = {2000, 300, 400, 300}});
  run("com.apple.Terminal", "XTerm", 400);
  run("org.mozilla.firefox", "Firefox", 401);
  auto manager = make();
  manager->applyMonitorPreferencesToRunningApps();
  main.advanceBy(Seconds(0.8));
  EXPECT_TRUE(windows.calls().empty());
}

// The first entry for an identity decides, even when it is off and a later one is on. "Any
// available" resolves to the first display here, although preferredMonitorOf gives no monitor for
// it.
TEST_F(MonitorManagerTest, NoWindowsNoDisplaysAndDisabledFirstEntry) {
  storePreferences(R"j([{"appName":"Off","appBundleIdentifier":"a","preferredMonitor":"Monitor 1","autoAdjust":false},
    {"appName":"On","appBundleIdentifier":"a","preferredMonitor":"Monitor 1","autoAdjust":true},
    {"appName":"Empty","appBundleIdentifier":"e","preferredMonitor":"Any available","autoAdjust":true}])j");
  run("a", "A", 1);
  run("e", "Empty", 2);
  auto manager = make();
  log::Capture capture;
  manager->applyMonitorPreference("a");  // the first entry for "a" is off: nothing
  manager->applyMonitorPreference("e");
  main.advanceBy(Seconds(1));
  // Neither a success nor a warning line names "a", so the request ended before any move was
  // tried.
  EXPECT_FALSE(capture.contains("(a ->"));
  EXPECT_TRUE(capture.contains("MonitorManager: WARNING: Empty has no windows (e -> Display 1)"));

  displays.setDisplays({});
  main.runUntilIdle();
  manager->applyMonitorPreference("e");
  EXPECT_TRUE(capture.contains("MonitorManager: No suitable display found for e"));
  // With no display the request fails at once: the message is there without advancing the clock,
  // and no step is left waiting.
  EXPECT_EQ(main.pendingCount(), 0u);
}

}  // namespace
}  // namespace lw
