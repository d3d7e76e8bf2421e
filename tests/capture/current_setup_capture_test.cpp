// The capture of the whole setup on the fake desktop, and its rules for captured applications.

#include "capture/current_setup_capture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/executor.h"
#include "base/files.h"
#include "base/log.h"
#include "capture/browser_profile_detector.h"
#include "capture_fixture.h"
#include "platform/apps/process_table.h"
#include "spaces/monitor_manager.h"
#include "support/store_service_fakes.h"

namespace lw {
namespace {

using testing::CaptureFixture;

TEST(AppsToKeepEnabled, AnAppWithoutWindowOrLayoutIsSwitchedOffUnlessNoWindowWasSeenAtAll) {
  struct Case {
    const char* name;
    // The three flags of an entry are, in this order, whether the app is enabled, whether it has a
    // window and whether a layout names it. The case names below bear this out.
    std::vector<CapturedAppEvidence> apps;
    std::vector<bool> keep;
    bool warned;
  };
  // As soon as one app has a window, an enabled app needs a window or a layout to stay on. If no
  // app has a window, the enabled ones stay on and a warning is logged. The case with nothing
  // enabled shows that the warning also needs an enabled app.
  std::vector<Case> cases{
      {"one with a window, one without", {{true, true, false}, {true, false, false}}, {true, false}, false},
      {"in a layout without a window", {{true, true, false}, {true, false, true}}, {true, true}, false},
      {"a disabled app with a window stays off", {{false, true, false}, {true, true, false}}, {false, true}, false},
      {"no window anywhere: all keep their state",
       {{true, false, false}, {false, false, false}, {true, false, false}},
       {true, false, true},
       true},
      {"nothing enabled", {{false, false, false}}, {false}, false},
      {"no apps", {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log::Capture lines;
    EXPECT_EQ(appsToKeepEnabled(c.apps), c.keep);
    // Comparing with the flag also checks that the warning is absent in the cases that do not
    // expect it.
    EXPECT_EQ(lines.contains("Capture found no window for ANY app"), c.warned);
  }
}

// Position and frames are set independently, so a test can give an app its window evidence through
// either of them. The path is derived from the name, which lets the expected path sets be written
// by hand.
ApplicationInfo app(std::string name, bool enabled, bool position, bool frames = false) {
  ApplicationInfo a;
  a.name = name;
  a.path = "/apps/" + name;
  a.isEnabled = enabled;
  if (position) a.savedWindowPosition = Point{1, 2};
  if (frames) a.savedWindowFrames = std::vector<Rect>{{0, 0, 300, 200}};
  return a;
}

std::vector<std::string> names(const std::vector<ApplicationInfo>& apps) {
  std::vector<std::string> out;
  for (const auto& a : apps) out.push_back(a.name);
  return out;
}

// Three groups are expected in this order: enabled with a window (Alpha by its frames, beta by its
// position), enabled without one (Empty, zed), then disabled. The disabled app comes last although
// it has a saved position, so the state outweighs the window.
TEST(PreselectCapturedApps, GroupsByWindowAndStateThenByNameIgnoringCase) {
  auto empty = app("Empty", true, false);
  empty.savedWindowFrames = std::vector<Rect>{};  // an empty list is no window
  auto result = preselectCapturedApps({app("zed", true, false), app("Disabled", false, true), app("beta", true, true),
                                       app("Alpha", true, false, true), empty});
  EXPECT_EQ(names(result.applications), (std::vector<std::string>{"Alpha", "beta", "Empty", "zed", "Disabled"}));
  // Empty and zed are enabled but not preselected, because other enabled apps do have a window.
  EXPECT_EQ(result.paths, (std::set<std::string>{"/apps/Alpha", "/apps/beta"}));

  // Here no app has a window, so preselection falls back to the enabled ones, a and b, and c stays
  // out.
  EXPECT_EQ(preselectCapturedApps({app("a", true, false), app("b", true, false), app("c", false, true)}).paths,
            (std::set<std::string>{"/apps/a", "/apps/b"}))
      << "without any window every enabled app is preselected";
  // A disabled app is not preselected even if it is the one app with a saved position.
  EXPECT_TRUE(preselectCapturedApps({app("a", false, true)}).paths.empty());
}

// The fake desktop with a monitor manager, a profile detector over an empty home and a scripted
// Desktop snapshot.
struct SetupFixture : CaptureFixture {
  // Work queued on this executor waits until a test calls runUntilIdle(), so the tests drain it
  // after the capture and before they check anything.
  ManualExecutor main{clock};
  platform::FakeDisplaySource displays;
  MonitorManager monitors{*settings, displays, windows, main, clock, apps};
  files::TemporaryDirectory dir;
  // Members are initialised in the order they are declared, so dir has to stand above folders, and
  // folders and processes above the detector that takes them.
  files::XdgDirs folders = files::XdgDirs::underRoot(dir.path());
  platform::FakeProcessTable processes;
  BrowserProfileDetector detector{*settings, folders, processes};
  testing::RecordingAnalytics analytics;
  // The snapshot factory in make() reads layouts and maps when it is called, so a test has to fill
  // them before it captures.
  std::vector<SpaceLayout> layouts;
  std::map<std::string, DeviceSpaceMap> maps;
  std::map<std::string, std::string> appIdentities;  // path → identity

  // Several of the callbacks passed here capture the fixture by pointer, so the fixture must
  // outlive the returned object. The Firefox callback reports no tabs, and the last one always
  // gives the same environment warning, which the first test expects in the report and in the log.
  CurrentSetupCapture make() {
    displays.setDisplays(CaptureFixture::screens().screens);
    return CurrentSetupCapture(
        {clock,
         main,
         analytics,
         monitors,
         displays,
         apps,
         windows,
         accessibility,
         spaces,
         detector,
         processes,
         [](std::int32_t, Seconds) { return std::vector<FirefoxCaptureBridge::TabCapture>{}; },
         [this] { return std::make_unique<testing::ScriptedDesktopSnapshot>(layouts, maps, nullptr); },
         [this](const std::string& path) -> std::optional<std::string> {
           // A path that runningApp() has not registered resolves to no identity.
           auto it = appIdentities.find(path);
           return it == appIdentities.end() ? std::nullopt : std::optional(it->second);
         },
         {},
         {},
         [] { return std::vector<std::string>{"Stage Manager is on."}; }});
  }
  // Registers the app and the desktop file path from which make() resolves its identity; "Editor"
  // becomes "org.Editor", the form the layouts use. The pid doubles as the window number, so one
  // call gives at most one window. Without a frame the app runs but has no window.
  void runningApp(pid_t pid, const std::string& name, std::optional<Rect> frame) {
    add({.pid = pid, .appIdentity = "org." + name, .localizedName = name});
    appIdentities["/usr/share/applications/" + name + ".desktop"] = "org." + name;
    if (frame) window(static_cast<WindowNumber>(pid), pid, *frame);
  }
};

TEST(CaptureCurrentSetup, WithoutLayoutsTheWorkspaceHasItsFixedDefaultsAndNoDesktopMaps) {
  SetupFixture f;
  f.runningApp(10, "Editor", Rect{100, 100, 800, 600});
  f.runningApp(11, "Daemon", std::nullopt);
  log::Capture lines;
  auto result = f.make().captureCurrentSetup("Morning", true);
  f.main.runUntilIdle();

  // The assertion ends the test here if there is no profile, since the next line dereferences it.
  ASSERT_TRUE(result.profile);
  const BrowserProfile& p = *result.profile;
  EXPECT_EQ(p.name, "Morning");
  EXPECT_EQ(p.iconSymbol, "\U0001F4F8");
  EXPECT_EQ(p.profileColor, ProfileColor::blue);
  EXPECT_TRUE(p.leaveMinimizedApps);
  EXPECT_FALSE(p.quitAppsBeforeSwitching || p.quitIrrelevantApps || p.hotkeyEnabled || p.browserShortcutEnabled);
  EXPECT_EQ(p.terminalSettings.shellType, ShellType::zsh);
  EXPECT_TRUE(p.environmentCredentials.empty() && p.quickLinks.empty() && p.whitelistApps.empty());
  EXPECT_FALSE(p.spaceLayouts) << "absent, not an empty list";
  EXPECT_FALSE(p.spaceMapsByDisplay);
  ASSERT_EQ(p.applications.size(), 2u);
  // Editor's window means that windows were seen at all, so the rule that keeps windowless apps
  // enabled does not apply to Daemon. Daemon stays in the list but is switched off.
  EXPECT_TRUE(p.applications[0].isEnabled);
  EXPECT_FALSE(p.applications[1].isEnabled) << "no window and no layout";
  EXPECT_EQ(result.report.environmentWarnings, (std::vector<std::string>{"Stage Manager is on."}));
  EXPECT_TRUE(f.analytics.events.empty()) << "no layouts, no event";

  EXPECT_TRUE(lines.contains("\U0001F30C [ENVIRONMENT] Stage Manager is on."));
  EXPECT_TRUE(lines.contains("\u2705 Captured 2 running applications"));
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE] spaceLayouts saved: 0 layout(s)"));
  EXPECT_TRUE(lines.contains("  \U0001F6AB Captured Daemon disabled \u2014 running with no window at capture time"));
  EXPECT_TRUE(lines.contains(
      "\u2705 Captured 0 browser(s) [primary: No Browser Selected] with 0 total tabs - Monitor: Any Monitor, "
      "Arrangement: No Arrangement"));
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE/TIME] finished after "));
}

TEST(CaptureCurrentSetup, LayoutsKeepAWindowlessAppTheyNameBindTheDesktopsAndAreCounted) {
  SetupFixture f;
  f.runningApp(10, "Editor", Rect{100, 100, 800, 600});
  f.runningApp(11, "Chat", std::nullopt);
  // Chat has no window and is named on Desktop 2 alone, while Editor is on both Desktops. Chat
  // therefore stays enabled through its layout and gets 2 as its preferred Desktop.
  f.layouts = {{"MAIN", 2, SpaceType::user, {{"org.Chat", ""}, {"org.Editor", ""}}},
               {"MAIN", 1, SpaceType::user, {{"org.Editor", ""}}}};
  DeviceSpaceMap map;
  map.bindings[1] = SpaceBinding{"UUID-ONE", 11};
  f.maps = {{"MAIN", map}};
  auto result = f.make().captureCurrentSetup("Two Desktops", false);
  f.main.runUntilIdle();

  ASSERT_TRUE(result.profile);
  ASSERT_TRUE(result.profile->spaceLayouts);
  EXPECT_EQ(result.profile->spaceLayouts->size(), 2u);
  ASSERT_TRUE(result.profile->spaceMapsByDisplay);
  EXPECT_EQ(result.profile->spaceMapsByDisplay->count("MAIN"), 1u);
  ASSERT_EQ(result.profile->applications.size(), 2u);
  EXPECT_TRUE(result.profile->applications[1].isEnabled) << "Chat is in a layout";
  EXPECT_EQ(result.profile->applications[1].preferredDesktop, 2) << "back-filled from its lowest layout";
  // The event counts the two layouts and the two applications, windowless Chat included.
  ASSERT_EQ(f.analytics.events.size(), 1u);
  EXPECT_EQ(f.analytics.events[0].name, "profile_captured_with_spaces");
  EXPECT_EQ(f.analytics.events[0].properties,
            (AnalyticsProperties{{"space_count", std::int64_t(2)}, {"app_count", std::int64_t(2)}}));
}

TEST(CaptureCurrentSetup, AnUnresolvedFirefoxGivesNoWorkspaceAndKeepsTheFailure) {
  SetupFixture f;
  auto data = f.folders.home / ".mozilla/firefox";
  for (const char* p : {"w.work", "h.home"}) std::filesystem::create_directories(data / p);
  // The paths are relative to the folder of profiles.ini and match the two directories created
  // above. With two profiles and no lock held, nothing ties either process to one of them.
  ASSERT_TRUE(files::writeAtomically(data / "profiles.ini",
                                     "[Profile0]\nName=work\nPath=w.work\n[Profile1]\nName=home\nPath=h.home\n"));
  f.processes.firefoxes = {100, 200};  // neither holds a profile lock
  for (pid_t pid : {100, 200}) f.window(static_cast<WindowNumber>(pid), pid, {0, 0, 900, 700});
  // A capture without layouts sends no event anyway, so a layout is needed for the empty event
  // list below to say something about the abort.
  f.layouts = {{"MAIN", 1, SpaceType::user, {{"org.mozilla.firefox", ""}}}};
  log::Capture lines;
  auto result = f.make().captureCurrentSetup("Lost", true);
  f.main.runUntilIdle();

  EXPECT_FALSE(result.profile);
  // The report still carries its message when there is no profile, so a caller can tell the user
  // why nothing was saved.
  EXPECT_EQ(result.report.failureMessage,
            "Could not identify one of the running Firefox profiles. Nothing was saved. Please try Capture again.");
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE] aborted: unresolved Firefox ownership; nothing will be saved"));
  // The closing time line is logged on the aborted path too, as it is after a successful capture.
  EXPECT_TRUE(lines.contains("\U0001F4F8 [CAPTURE/TIME] finished after "));
  EXPECT_FALSE(lines.contains("spaceLayouts saved")) << "nothing after the browsers";
  EXPECT_TRUE(f.analytics.events.empty());
}

}  // namespace
}  // namespace lw
