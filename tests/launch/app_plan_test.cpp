// The decision, per application of a Desktop being restored, whether it is opened now or left
// alone, on fake windows and Desktops and virtual time.

#include <gtest/gtest.h>

#include "base/log.h"
#include "launch/app_plan.h"
#include "launch/preflight_snapshots.h"
#include "spaces/mock_spaces_service.h"
#include "support/run_rig.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using testing::RunRig;
using Window = platform::FakeWindowSystem::Window;

// Paths are "/apps/<identity>.desktop"; anything else has no identity.
std::optional<std::string> identityAt(const std::string& path) {
  const std::string prefix = "/apps/", suffix = ".desktop";
  if (!path.starts_with(prefix) || !path.ends_with(suffix)) return std::nullopt;
  return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
}

// These must equal the ManagedSpaceID values in PlanRig's JSON, where 11 is the current Desktop.
constexpr SpaceID kHere = 11;
constexpr SpaceID kElsewhere = 12;

// One application, the editor, and the facts its plan is decided from. Left untouched it is not
// running, so a case adds only what differs from that before calling decide().
struct PlanRig {
  RunRig rig;
  std::shared_ptr<LaunchRun> run = rig.run();
  MockSpacesService spaces;
  testing::RecordingPlacementSteps placement;
  PreflightSnapshots preflight{{rig.windows, rig.apps, rig.displays, identityAt}};
  SyncLogBuffer buffer{rig.clock};
  LaunchLineLog launchLog{&buffer, rig.main};
  AppPlan plan{{rig.clock, rig.windows, rig.apps, spaces, placement, preflight, launchLog, identityAt}};
  AppPlanFacts facts;
  ApplicationInfo app;

  // The fake display carries the same identifier, "D", as the Desktop description, so both speak
  // of one monitor. The displays are set before the screens are captured, or the facts would
  // describe an earlier arrangement.
  PlanRig() {
    spaces.stubbedDisplaySpaces = ManagedDisplaySpaces{json::parse(R"({"Display Identifier": "D",
        "Current Space": {"ManagedSpaceID": 11},
        "Spaces": [{"ManagedSpaceID": 11, "type": 0}, {"ManagedSpaceID": 12, "type": 0}]})")};
    rig.displays.setDisplays(platform::arrangeDisplays({platform::FakeDisplaySource::make("D", {0, 0, 1920, 1080})}));
    facts.screens = LaunchScreens::capture(rig.displays);
    app.name = "Editor";
    app.path = "/apps/org.ex.editor.desktop";
  }
  // The editor ran before and after the conflict step as pid 501.
  void running() {
    // A process counts as kept when the same pid stands in both snapshots and the identity is in
    // nonRelaunchedRunning. Cases that need a contradiction change one of these afterwards.
    rig.apps.add({.pid = 501, .appIdentity = "org.ex.editor", .localizedName = "Editor"});
    facts.preResolution["org.ex.editor"] = 501;
    facts.postResolution["org.ex.editor"] = 501;
    facts.nonRelaunchedRunning.insert("org.ex.editor");
  }
  // The window list and the Desktop service are separate sources, so both are told where the
  // window is. It belongs to pid 501 and therefore needs running() to have an owner.
  void window(platform::WindowNumber n, SpaceID space, bool minimized = false,
              platform::WindowKind kind = platform::WindowKind::standard) {
    rig.windows.addWindow({.number = n,
                           .pid = 501,
                           .frame = {100, 100, 800, 600},
                           .kind = kind,
                           .minimized = minimized,
                           .onCurrentDesktop = space == kHere});
    spaces.stubbedSpacesForWindow[n] = {space};
  }
  // True means the application is to be opened now, false that it is left alone.
  bool decide() { return plan.planAppOnCurrentSpace(app, *run, facts); }
};

// Width 199 is too small even at height 600, while exactly 200 × 100 counts. One shown window
// outweighs a minimised one; dialogs and windows on another Desktop do not count at all.
TEST(WindowPresenceTest, StandardUsableWindowsOfTheDesktopInFrontCount) {
  struct Case {
    const char* name;
    std::vector<Window> windows;
    WindowPresence expected;
  };
  const Rect big{0, 0, 800, 600};
  std::vector<Case> cases{
      {"no window", {}, WindowPresence::none},
      {"too small", {{.number = 1, .pid = 5, .frame = {0, 0, 199, 600}}}, WindowPresence::none},
      {"minimised only", {{.number = 1, .pid = 5, .frame = big, .minimized = true}}, WindowPresence::allMinimized},
      {"minimised and shown",
       {{.number = 1, .pid = 5, .frame = big, .minimized = true}, {.number = 2, .pid = 5, .frame = big}},
       WindowPresence::onThisDesktop},
      {"on another Desktop", {{.number = 1, .pid = 5, .frame = big, .onCurrentDesktop = false}}, WindowPresence::none},
      {"a dialog", {{.number = 1, .pid = 5, .frame = big, .kind = platform::WindowKind::dialog}}, WindowPresence::none},
      {"exactly 200 × 100", {{.number = 1, .pid = 5, .frame = {0, 0, 200, 100}}}, WindowPresence::onThisDesktop},
  };
  for (const auto& c : cases) {
    // A new window system for each case lets them all reuse window number 1.
    platform::FakeWindowSystem windows;
    for (const auto& w : c.windows) windows.addWindow(w);
    EXPECT_EQ(axWindowPresence(windows, 5), c.expected) << c.name;
  }
}

// Each case must answer true, log its reason and leave no unplaced verdict, since an application
// about to be opened has not failed to be placed.
TEST(AppPlanTest, OpensWhatDoesNotRunHereAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void(PlanRig&)> setUp;
    std::string line;  // the plan line, also mirrored into the in-app log unless marked printed only
    bool mirrored = true;
  };
  std::vector<Case> cases{
      {"path without identity", [](PlanRig& r) { r.app.path = "/opt/editor/bin/editor"; },
       "📲 [LAUNCH]   ⚠ 'Editor': bundle ID unresolvable from path → including (best-effort)", false},
      {"not running before", [](PlanRig&) {},
       "📲 [LAUNCH]   'Editor' (org.ex.editor) eligible — fresh; arrangement=No Arrangement frames=0"},
      {"moved by the conflict step",
       [](PlanRig& r) {
         r.facts.preResolution["org.ex.editor"] = 501;
         // The pid went from 501 to 733, so the reason is "relaunched" and not "fresh". The two
         // saved frames and the arrangement only show up in the text of the line.
         r.facts.postResolution["org.ex.editor"] = 733;
         r.app.savedWindowFrames = std::vector<Rect>{{0, 0, 800, 600}, {10, 10, 800, 600}};
         r.app.windowArrangement = WindowArrangement::leftHalf;
       },
       "📲 [LAUNCH]   'Editor' (org.ex.editor) eligible — relaunched; arrangement=Left Half frames=2"},
      {"terminal with a command",
       [](PlanRig& r) {
         // The desktop's default terminal, running with a window here.
         r.app.name = "My Terminal";
         r.app.path = "/apps/com.apple.Terminal.desktop";
         r.rig.apps.add({.pid = 502, .appIdentity = "com.apple.Terminal", .localizedName = "Terminal"});
         r.facts.preResolution["com.apple.Terminal"] = 502;
         r.facts.postResolution["com.apple.Terminal"] = 502;
         // Up to here the terminal looks like any kept process with a window on this Desktop,
         // which would be left alone.
         r.facts.nonRelaunchedRunning.insert("com.apple.Terminal");
         r.rig.windows.addWindow({.number = 1, .pid = 502, .frame = {100, 100, 800, 600}, .onCurrentDesktop = true});
         r.spaces.stubbedSpacesForWindow[1] = {kHere};
         // The command reverses that: it needs a new tab, so the terminal is opened although it is
         // already here.
         r.app.customOptions.push_back({.name = "run", .type = AppOptionType::terminalCommand, .value = "make"});
       },
       "📲 [LAUNCH]   ✅ 'My Terminal' (com.apple.Terminal) terminal app with commands — open new tab (override skip)",
       false},
      {"running without any window", [](PlanRig& r) { r.running(); },
       "📲 [LAUNCH]   ✅ 'Editor' (org.ex.editor) running headless (0 windows) — activate to spawn new window on "
       "current Space",
       false},
      {"a window-list entry but no usable window here, nothing cached",
       [](PlanRig& r) {
         r.running();
         // The Desktop service places the window here, but a dialog is not a usable window, so the
         // presence is none. With no earlier snapshot to say otherwise, the editor is reopened.
         r.window(1, kHere, false, platform::WindowKind::dialog);
       },
       "📲 [LAUNCH]   'Editor' (org.ex.editor) running with no usable window (here, AX none) — reopen it on this "
       "Desktop"},
  };
  for (const auto& c : cases) {
    PlanRig r;
    c.setUp(r);
    log::Capture lines;
    EXPECT_TRUE(r.decide()) << c.name;
    EXPECT_TRUE(lines.contains(c.line)) << c.name;
    // The log was given the main executor, so its pending work is run before the in-app buffer is
    // read.
    r.rig.main.runUntilIdle();
    // The buffer holds the same text with "Launch: " in place of the printed prefix, so the prefix
    // is cut off before comparing.
    std::string mirrored = c.line.substr(std::string("📲 [LAUNCH]   ").size());
    // The emptiness check comes first because back() on an empty list is undefined; lines that are
    // only printed may leave the buffer empty.
    bool inLog = !r.buffer.entries().empty() && r.buffer.entries().back().message == "Launch: " + mirrored;
    EXPECT_EQ(inLog, c.mirrored) << c.name;
    EXPECT_TRUE(r.run->verdicts.unplacedApps().empty()) << c.name;
  }
}

// Each case must answer false. Only the editor whose window is on another Desktop is also reported
// as unplaced; the others are where they should be or were left minimised on purpose.
TEST(AppPlanTest, LeavesWhatAlreadyRunsAndReportsOnlyAWindowOnAnotherDesktop) {
  struct Case {
    const char* name;
    std::function<void(PlanRig&)> setUp;
    // An empty text means that no log line is checked for the case.
    std::string verdict;
    bool reported = false;
  };
  std::vector<Case> cases{
      {"left minimised by request", [](PlanRig& r) { r.placement.leftMinimized.insert("Editor"); }, ""},
      {"already shown here",
       [](PlanRig& r) {
         r.running();
         r.window(1, kHere);
       },
       "'Editor' (org.ex.editor) already on this Desktop (here, AX onThisDesktop) — skip activation (avoid display "
       "jump)"},
      {"minimised with a captured Desktop: shown again",
       [](PlanRig& r) {
         r.running();
         // The plan shows the window again and then reads the presence a second time, which is why
         // the expected line equals that of a window never minimised.
         r.window(1, kHere, true);
       },
       "'Editor' (org.ex.editor) already on this Desktop (here, AX onThisDesktop) — skip activation (avoid display "
       "jump)"},
      {"minimised but not in the map: left minimised",
       [](PlanRig& r) {
         r.running();
         r.window(1, kHere, true);
         // Without a captured Desktop there is no reason to bring the window back, so it stays
         // minimised and the presence remains allMinimized.
         r.facts.notInMap.insert("org.ex.editor");
       },
       "'Editor' (org.ex.editor) minimized (here, AX allMinimized) — skip activation (avoid display jump)"},
      {"kept its pid but gone from the later snapshot",
       [](PlanRig& r) {
         r.running();
         // The editor is still listed as not relaunched, but the later snapshot has no pid to look
         // up windows with. It is left alone all the same, with "no pid" in the line.
         r.facts.postResolution.clear();
       },
       "'Editor' (org.ex.editor) already on this Desktop (no pid, AX none) — skip activation (avoid display jump)"},
      {"only on another Desktop",
       [](PlanRig& r) {
         r.running();
         // Desktop 12 is not in front, so activating the editor would pull the display over there.
         // It is skipped, and the user learns of it through the unplaced verdict.
         r.window(1, kElsewhere);
       },
       "'Editor' (org.ex.editor) is on another Desktop — skip activation (avoid display jump), and report it", true},
      {"no usable window here, but the snapshot before the launch saw one",
       [](PlanRig& r) {
         r.running();
         r.window(1, kHere, false, platform::WindowKind::dialog);
         // The window is the same dialog as in the reopening case above. Here the earlier
         // snapshot, pid 501 with window 1, decides that the editor is present, so it is not
         // reopened.
         r.run->keepPreflight("org.ex.editor", {501, {1}});
       },
       "'Editor' (org.ex.editor) already on this Desktop (here, AX onThisDesktop) — skip activation (avoid display "
       "jump)"},
  };
  for (const auto& c : cases) {
    PlanRig r;
    c.setUp(r);
    log::Capture lines;
    EXPECT_FALSE(r.decide()) << c.name;
    if (!c.verdict.empty()) {
      EXPECT_TRUE(lines.contains("📲 [LAUNCH]   " + c.verdict)) << c.name;
    }
    auto unplaced = r.run->verdicts.unplacedApps();
    // The verdict carries the application's name, "Editor", not its identity. Comparing whole
    // lists also catches an unexpected extra report.
    auto expected = c.reported ? std::vector<UnplacedApp>{{"Editor", UnplacedApp::Reason::onWrongDesktop, false}}
                               : std::vector<UnplacedApp>{};
    EXPECT_EQ(unplaced, expected) << c.name;
  }
}

// The answer stays false although the plan acts: it restores the window itself instead of having
// the application opened.
TEST(AppPlanTest, AMinimisedWindowIsShownOnItsOwnDesktopAndReadAgain) {
  PlanRig r;
  r.running();
  r.window(1, kHere, true);
  log::Capture lines;
  EXPECT_FALSE(r.decide());
  // Checks the window and not just the log, since the line alone would not prove that it was shown
  // again.
  EXPECT_EQ(r.rig.windows.window(1)->minimized, false);
  EXPECT_TRUE(lines.contains(
      "📲 [LAUNCH]   ↕ 'Editor' (org.ex.editor) was minimized — un-minimized on its own Desktop, now onThisDesktop"));
}

}  // namespace
}  // namespace lw
