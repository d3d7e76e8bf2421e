// The restore across Desktops up to each Desktop's work: assignment, visit order, overrides, the
// card's steps, the ends of a restore (cancelled, superseded, finished) and their analytics.

#include <gtest/gtest.h>

#include <map>

#include "across_spaces_rig.h"
#include "base/log.h"

namespace lw {
namespace {

using namespace lw::testing;
using Outcome = SpaceConflictDecision::Outcome;
using L = AcrossSpacesLaunch;

// A preference within 1 to 64 wins even over a Desktop holding more windows: 1 beats the five
// windows on 3. Values such as 0, -1 and 65 are ignored. Then the Desktop with the highest count
// is taken, the lower index on a tie (2 and 4 with two windows each give 2), and the last
// argument, 7, when nothing was counted.
TEST(AcrossSpacesRules, ChooseDesktopIndex) {
  struct Case {
    std::optional<std::int64_t> preferred;
    std::map<std::int64_t, int> counts;
    std::int64_t expected;
  };
  std::vector<Case> cases{
      {1, {{3, 5}}, 1},          {64, {}, 64}, {0, {}, 7}, {65, {{2, 1}}, 2}, {-1, {}, 7}, {{}, {{2, 2}, {4, 2}}, 2},
      {{}, {{4, 3}, {2, 1}}, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(L::chooseDesktopIndex(c.preferred, c.counts, 7), c.expected) << c.preferred.value_or(-99);
}

// Three overrides add just one layout: Desktop 2 on display B is asked for twice, and Desktop 1 on
// display A was captured already. The new layout follows the captured ones and has no windows.
TEST(AcrossSpacesRules, OverridesSynthesizeOneLayoutEach) {
  std::vector<SpaceLayout> layouts{layoutOf(kDisplayA, 1, {"org.ex.a"})};
  log::Capture lines;
  auto out = L::synthesizeLayoutForOverride(layouts, {{2, kDisplayB}, {2, kDisplayB}, {1, kDisplayA}});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], layouts[0]);
  EXPECT_EQ(out[1], (SpaceLayout{kDisplayB, 2, SpaceType::user, {}}));
  EXPECT_TRUE(lines.contains("🚀 [RESTORE]   synthesized layout for user override: display=000000BB spaceIndex=2"));
}

// The first argument is the pid before the conflict step, the second the pid after it. Their
// presence and equality alone pick the text, as 501 and 733 show for a relaunch.
TEST(AcrossSpacesRules, PidSnapshotStatus) {
  EXPECT_EQ(L::pidSnapshotStatus({}, {}), "not running (will launch fresh)");
  EXPECT_EQ(L::pidSnapshotStatus(501, {}), "terminated, no relaunch (PID was 501)");
  EXPECT_EQ(L::pidSnapshotStatus({}, 733), "newly launched by resolver (PID=733) → eligible");
  EXPECT_EQ(L::pidSnapshotStatus(501, 501), "SAME PID 501 → NOT relaunched, will skip activation");
  EXPECT_EQ(L::pidSnapshotStatus(501, 733), "PID changed 501→733 → was relaunched, eligible");
}

// The bundle serves as the name and as the file name in the path, so appsIdentity() reads the same
// identity back: "org.ex.a" becomes "/apps/org.ex.a.desktop".
ApplicationInfo app(const std::string& bundle, std::optional<std::int64_t> desktop = std::nullopt,
                    std::string monitor = std::string(kAnyMonitor)) {
  ApplicationInfo a;
  a.name = bundle;
  a.path = "/apps/" + bundle + ".desktop";
  a.preferredDesktop = desktop;
  a.preferredMonitor = std::move(monitor);
  return a;
}

// One workspace restored from start to end on a rig of its own. A test may change r between
// construction and run(), for example to add running applications or a prepared answer.
struct Restore {
  AcrossSpacesRig r;
  BrowserProfile profile;
  std::shared_ptr<LaunchRun> launch;

  // The layouts and applications must be in the world before workspace() is called, since its
  // result is the profile that run() launches.
  Restore(std::vector<SpaceLayout> layouts, std::vector<ApplicationInfo> apps) {
    r.w.layouts = std::move(layouts);
    r.w.capture();
    r.w.applications = std::move(apps);
    profile = r.w.workspace();
    profile.name = "Work";
  }
  void run() {
    launch = r.begin(profile);
    // Events recorded while the run was being made are dropped, so event() finds only those from
    // the launch itself.
    r.analytics.events.clear();
    r.across.launch(*launch, "hotkey");
    // Also returns when a question is held unanswered, as nothing is left to run then. The test
    // can answer later and settle again.
    r.settle();
  }
  // Throws when the visit recorded no restore, so it suits only launches that got past the
  // conflict step.
  std::shared_ptr<AcrossSpacesRestore> state() const { return r.visit.restores.at(0); }
  // Keeps the cards that name an application with a real position, such as "org.ex.editor 1/2".
  // Preparation cards and those counted "0/0" are left out.
  std::vector<std::string> steps() const {
    std::vector<std::string> out;
    for (const auto& label : r.loadingLabels())
      if (label.rfind("Preparing", 0) != 0 && !label.ends_with(" 0/0")) out.push_back(label);
    return out;
  }
  // Gives the first event of that name, or null. The pointer refers into the recorder's list, so
  // it must not be kept across further launch work.
  const RecordingAnalytics::Event* event(const std::string& name) const {
    for (const auto& e : r.analytics.events)
      if (e.name == name) return &e;
    return nullptr;
  }
  std::string outcome() const {
    auto* e = event("spaces_launch_completed");
    return e ? std::get<std::string>(e->properties.at("outcome")) : "<none>";
  }
  // The suffix is the method that run() passes to launch(); changing one means changing the other.
  bool succeeded() const {
    for (const auto& c : r.telemetry.calls)
      if (c == "launch_succeeded:hotkey") return true;
    return false;
  }
};

TEST(AcrossSpacesLaunchTest, VisitsTheAssignedDesktopsInOrderAndEndsOnSuccess) {
  // Desktops 3 and 5 hold the captured windows; the primary Desktop is 3.
  Restore t({layoutOf(kDisplayA, 3, {"org.ex.editor"}), layoutOf(kDisplayA, 5, {"org.ex.term"})},
            {app("org.ex.editor"), app("org.ex.term"), app("org.ex.notes")});
  log::Capture lines;
  t.run();
  // Each Desktop is launched and then swept before the next one is visited, and the visit finishes
  // once after the last.
  EXPECT_EQ(t.r.visit.calls, (std::vector<std::string>{"launch:S3", "sweep:S3", "launch:S5", "sweep:S5", "finish"}));
  EXPECT_EQ(t.steps(), (std::vector<std::string>{"org.ex.editor 1/2", "org.ex.term 2/2"}));
  // Desktop 3's step opens the notes too: the card says so beside the editor.
  std::map<std::string, int> alsoOpening;
  // A later card for the same application overwrites the earlier value, so the map holds what the
  // user saw last.
  for (const auto& c : t.r.surface.contents)
    if (auto l = c.as<HUDState::Loading>()) alsoOpening[l->currentApp] = l->alsoOpening;
  EXPECT_EQ(alsoOpening["org.ex.editor"], 1);
  EXPECT_EQ(alsoOpening["org.ex.term"], 0);
  auto s = t.state();
  EXPECT_EQ(s->primarySpaceIndex, 3);
  EXPECT_EQ(s->facts.notInMap, (std::set<std::string>{"org.ex.notes"}));
  // The notes were never captured, so they join the primary Desktop, after the application that
  // was mapped there.
  ASSERT_EQ(s->appsBySpace.at(3).size(), 2u);
  EXPECT_EQ(s->appsBySpace.at(3)[1].name, "org.ex.notes");
  EXPECT_TRUE(lines.contains(
      "🚀 [RESTORE]   'org.ex.notes.desktop' (org.ex.notes) not in map → fallback to primary spaceIndex=3"));
  EXPECT_TRUE(lines.contains("🚀 [RESTORE] bundleToSpaceIndices: org.ex.editor→[3], org.ex.term→[5]"));
  EXPECT_TRUE(
      lines.contains("📲 [LAUNCH]   restore 'Work' on Debian GNU/Linux 12 (bookworm), 2 Space layout(s), "
                     "AX trusted: true"));
  EXPECT_TRUE(lines.contains("🚀 [RESTORE]   spaceIndex=3: [org.ex.editor, org.ex.notes]"));

  EXPECT_EQ(t.outcome(), "complete");
  auto* started = t.event("spaces_launch_started");
  ASSERT_NE(started, nullptr);
  // Desktops are counted here, not applications: three applications are restored onto two
  // Desktops.
  EXPECT_EQ(started->properties.at("space_count"), AnalyticsValue(std::int64_t(2)));
  auto* completed = t.event("spaces_launch_completed");
  EXPECT_EQ(completed->properties.at("launch_method"), AnalyticsValue(std::string("hotkey")));
  EXPECT_EQ(completed->properties.at("ax_trusted"), AnalyticsValue(true));
  EXPECT_TRUE(t.succeeded());
  EXPECT_EQ(t.r.endings, std::vector<std::string>{"1:finished"});
  // The Desktop maps the switches refreshed are stored for this machine.
  EXPECT_TRUE(t.r.store->deviceOverlays().at(t.profile.id).spaceMapsByDisplay.has_value());
}

TEST(AcrossSpacesLaunchTest, VisitOrderAndCardSteps) {
  struct Case {
    const char* name;
    std::vector<SpaceLayout> layouts;
    std::vector<ApplicationInfo> apps;
    std::vector<std::string> steps;
  };
  // In the first case Desktop 3 gets no application, so Desktops 1, 2 and 4 make three steps
  // without a gap in the numbering. In the second, the uncaptured application falls back to
  // Desktop 2 and shares its single step. In the third the two-to-two tie goes to the lower
  // Desktop.
  std::vector<Case> cases{
      {"gaps",
       {layoutOf(kDisplayA, 1, {"org.ex.a"}), layoutOf(kDisplayA, 2, {"org.ex.b"})},
       {app("org.ex.a"), app("org.ex.b"), app("org.ex.c", 4)},
       {"org.ex.a 1/3", "org.ex.b 2/3", "org.ex.c 3/3"}},
      {"one Desktop", {layoutOf(kDisplayA, 2, {"org.ex.a"})}, {app("org.ex.a"), app("org.ex.b")}, {"org.ex.a 1/1"}},
      {"two windows on 2 and two on 4 go to 2",
       {layoutOf(kDisplayA, 2, {"org.ex.a", "org.ex.a"}), layoutOf(kDisplayA, 4, {"org.ex.a", "org.ex.a"})},
       {app("org.ex.a")},
       {"org.ex.a 1/1"}},
  };
  for (const auto& c : cases) {
    Restore t(c.layouts, c.apps);
    log::Capture lines;
    t.run();
    EXPECT_EQ(t.steps(), c.steps) << c.name;
  }
  // The tied case runs again for its log: the application is opened on one Desktop only, and the
  // line must name the other, whose windows stay unrestored.
  Restore split({layoutOf(kDisplayA, 2, {"org.ex.a", "org.ex.a"}), layoutOf(kDisplayA, 4, {"org.ex.a", "org.ex.a"})},
                {app("org.ex.a")});
  log::Capture lines;
  split.run();
  EXPECT_TRUE(lines.contains(
      "🚀 [RESTORE]   'org.ex.a.desktop' (org.ex.a) captured on [2, 4] → S2; windows on [4] are not restored"));
}

// Nothing was captured on display B, yet two applications ask for its Desktop 2. Together they add
// one layout without windows, which is enough to have that monitor switched.
TEST(AcrossSpacesLaunchTest, ADesktopChosenOnAnotherMonitorSwitchesThatMonitorToo) {
  Restore t({layoutOf(kDisplayA, 1, {"org.ex.a"})},
            {app("org.ex.a"), app("org.ex.b", 2, "Monitor 2"), app("org.ex.c", 2, "Monitor 2")});
  log::Capture lines;
  t.run();
  auto s = t.state();
  ASSERT_EQ(s->effectiveLayouts.size(), 2u);
  EXPECT_EQ(s->effectiveLayouts[1], (SpaceLayout{kDisplayB, 2, SpaceType::user, {}}));
  EXPECT_TRUE(lines.contains("🚀 [RESTORE]   'org.ex.b.desktop' (org.ex.b) placement S2"));
  // Looks for a switch on display B anywhere in the record, leaving the order and number of
  // switches open.
  bool switchedB = false;
  for (const auto& sw : t.r.w.service.recordedSpaceSwitches) switchedB = switchedB || sw.displayUUID == kDisplayB;
  EXPECT_TRUE(switchedB);
}

// The editor already runs and conflicts with its chosen Desktop, so one question is asked.
// Cancelling must end the run before a Desktop is switched or visited.
TEST(AcrossSpacesLaunchTest, ACancelledQuestionEndsTheLaunch) {
  Restore t({layoutOf(kDisplayA, 1, {"org.ex.editor"})}, {app("org.ex.editor", 1, "Monitor 1")});
  t.r.w.run(100, "org.ex.editor", "Editor");
  t.r.w.window(100, 1000, 12);
  t.r.presenter.answer = {Outcome::cancel, {}, false};
  t.run();
  EXPECT_EQ(t.r.presenter.questions.size(), 1u);
  EXPECT_TRUE(t.r.visit.calls.empty());
  EXPECT_TRUE(t.r.w.service.recordedSpaceSwitches.empty());
  EXPECT_EQ(t.r.endings, std::vector<std::string>{"1:cancelled"});
  ASSERT_FALSE(t.r.surface.contents.empty());
  EXPECT_EQ(t.r.surface.contents.back(), HUDState(HUDState::Cancelled{"Work"}));
  EXPECT_EQ(t.outcome(), "cancelled");
  EXPECT_FALSE(t.succeeded());
  // The store holds an overlay entry for the workspace even though the launch was cancelled.
  EXPECT_TRUE(t.r.store->deviceOverlays().count(t.profile.id));
}

// Skipping every conflict does not stop the restore: Desktop 1 is still launched and swept, but
// the outcome is "skipped". The editor keeps pid 100 on both sides of the step, which puts it
// among the processes that were not relaunched.
TEST(AcrossSpacesLaunchTest, SkippedConflictsAndKeptProcesses) {
  Restore t({layoutOf(kDisplayA, 1, {"org.ex.editor"})}, {app("org.ex.editor", 1, "Monitor 1")});
  t.r.w.run(100, "org.ex.editor", "Editor");
  t.r.w.window(100, 1000, 12);
  t.r.presenter.answer = {Outcome::skipAll, {}, false};
  log::Capture lines;
  t.run();
  EXPECT_EQ(t.outcome(), "skipped");
  EXPECT_TRUE(
      lines.contains("🔍 [PID-SNAP]   'org.ex.editor' (org.ex.editor): SAME PID 100 → NOT relaunched, will "
                     "skip activation"));
  EXPECT_TRUE(lines.contains("🔍 [PID-SNAP] nonRelaunchedRunning: [org.ex.editor]"));
  EXPECT_EQ(t.state()->facts.nonRelaunchedRunning, (std::set<std::string>{"org.ex.editor"}));
  EXPECT_EQ(t.r.visit.calls, (std::vector<std::string>{"launch:S1", "sweep:S1", "finish"}));
}

TEST(AcrossSpacesLaunchTest, ANewerLaunchDuringTheQuestionStopsTheOlderOneAfterTheConflictStep) {
  Restore t({layoutOf(kDisplayA, 1, {"org.ex.editor"})}, {app("org.ex.editor", 1, "Monitor 1")});
  t.r.w.run(100, "org.ex.editor", "Editor");
  t.r.w.window(100, 1000, 12);
  // The presenter keeps the reply callback instead of answering, so run() comes back with the
  // question still open and a newer launch can step in between.
  t.r.presenter.holdAnswers = true;
  t.run();
  ASSERT_EQ(t.r.presenter.questions.size(), 1u);
  t.r.w.main.advanceBy(Seconds(91));
  // A newer launch takes over.
  t.launch->supersede();
  log::Capture lines;
  // This answer would move the editor if the run were still current. Arriving after supersede(),
  // it must cause no window move, switch or visit.
  t.r.presenter.held[0]({Outcome::moveSelected, {t.r.presenter.questions[0].conflicts[0].id}, false});
  t.r.settle();
  EXPECT_TRUE(lines.contains(
      "⏭️ [RESTORE] superseded while the conflict dialog was open — not quitting or relaunching anything"));
  EXPECT_TRUE(t.r.visit.calls.empty());
  EXPECT_TRUE(t.r.w.service.recordedSpaceSwitches.empty());
  EXPECT_TRUE(t.r.w.service.recordedWindowMoves.empty());
  // The superseded launch still closes its analytics with a completed event, but reports no
  // success to telemetry.
  EXPECT_NE(t.event("spaces_launch_completed"), nullptr);
  EXPECT_FALSE(t.succeeded());
  EXPECT_TRUE(t.r.endings.empty()) << "the stopped launch leaves the slot to the newer one";
}

}  // namespace
}  // namespace lw
