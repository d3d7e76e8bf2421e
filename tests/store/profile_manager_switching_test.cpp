/*
 * Drives workspace switching and the delayed startup launch through a store, while fakes record
 * launches and events and hold the time still. A switch picks a target, selects it and launches
 * it, and some switches also send an analytics event. A quick switch depends on the last-used id
 * left by earlier switches, so steps run in order against one store. The startup tests set their
 * settings before scheduling and then advance the time by hand, because the launch is decided when
 * the delay ends.
 */
#include "base/log.h"
#include "store/store_fixture.h"

namespace lw::testing {
namespace {

struct ProfileManagerSwitching : StoreFixture {
  BrowserProfile a = workspace("A"), b = workspace("B"), c = workspace("C");
  // As a member of the derived struct it is destroyed before the members of StoreFixture, such as
  // the launcher and the task queue it works with.
  std::unique_ptr<ProfileManager> store;

  void SetUp() override {
    writeStore({a, b, c});
    // With no stored selection the load falls back to the first workspace, so each switching test
    // begins with A selected.
    settings->remove("SelectedProfileId");
    store = makeStore();
  }

  enum class Op { quick, next };
  struct Step {
    Op op;
    std::string launched;  // empty: no launch
    std::string source;
  };

  // Selection and last-used id are not reset, so a step's result depends on the steps before it,
  // including those of an earlier run() call. Launches are cleared for each step, so a count of
  // one means that this step launched once.
  void run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      launcher.launches.clear();
      if (steps[i].op == Op::quick)
        store->quickSwitch();
      else
        store->switchToNextWorkspace();
      if (steps[i].launched.empty()) {
        EXPECT_TRUE(launcher.launches.empty());
        continue;
      }
      // A failure here leaves run() before the index below is used, but the calling test carries
      // on.
      ASSERT_EQ(launcher.launches.size(), 1u);
      EXPECT_EQ(launcher.launches[0].name, steps[i].launched);
      EXPECT_EQ(launcher.launches[0].source, steps[i].source);
      EXPECT_EQ(store->profile(*store->selectedProfileId())->name, steps[i].launched);
    }
  }

  // Empties the task queue first so that events still waiting are counted. The list of events is
  // not cleared here, so the result covers all switches since the test began or last cleared it.
  std::vector<std::string> switchEvents() {
    mainThread.runUntilIdle();
    std::vector<std::string> via;
    for (const auto& e : analytics.events)
      if (e.name == "workspace_switched") via.push_back(std::get<std::string>(e.properties.at("via")));
    return via;
  }
};

TEST_F(ProfileManagerSwitching, QuickSwitchWithNothingRememberedIsTheNextStep) {
  // Restored selection is A (the first).
  store->setSelectedProfileId(std::nullopt);
  log::Capture capture;
  run({{Op::quick, "A", "quick_switch"}});
  EXPECT_TRUE(capture.contains("🔄 Selected first profile: A"));
  EXPECT_EQ(store->lastUsedProfileId(), std::nullopt);
  // A was chosen while nothing was selected, so there is still no workspace to return to, and this
  // step moves on from A to B.
  run({{Op::quick, "B", "quick_switch"}});
  EXPECT_TRUE(capture.contains("🔄 Switched to next profile: B"));
  EXPECT_TRUE(switchEvents().empty()) << "the plain next step sends no event";
}

TEST_F(ProfileManagerSwitching, QuickSwitchAlternatesAfterANextWorkspaceSwitch) {
  store->setSelectedProfileId(a.id);
  // The step from A to B remembers A. Each quick switch then swaps the selection with the
  // remembered id: B to A, A to B, B to A.
  run({{Op::next, "B", "workspace_switcher"},
       {Op::quick, "A", "quick_switch"},
       {Op::quick, "B", "quick_switch"},
       {Op::quick, "A", "quick_switch"}});
  // The event of a next step says "hotkey", although the launch it belongs to has the source
  // "workspace_switcher".
  EXPECT_EQ(switchEvents(), (std::vector<std::string>{"hotkey", "quick_switch", "quick_switch", "quick_switch"}));
}

TEST_F(ProfileManagerSwitching, NextWorkspaceWrapsAndStartsAtTheFirstWithoutSelection) {
  store->setSelectedProfileId(std::nullopt);
  run({{Op::next, "A", "workspace_switcher"}});
  EXPECT_EQ(store->lastUsedProfileId(), std::nullopt) << "nothing was selected before";
  // So the following quick switch moves on instead of returning.
  run({{Op::quick, "B", "quick_switch"}, {Op::next, "C", "workspace_switcher"}, {Op::next, "A", "workspace_switcher"}});
}

TEST_F(ProfileManagerSwitching, QuickSwitchToADeletedOrCurrentWorkspaceFallsBack) {
  store->setSelectedProfileId(a.id);
  run({{Op::next, "B", "workspace_switcher"}});
  store->deleteProfile(a);  // the remembered one
  // The remembered A no longer exists, so the switch takes the next step from B, which is C.
  run({{Op::quick, "C", "quick_switch"}});
  // lastUsed is now B; select B by hand so lastUsed equals the selection.
  store->setSelectedProfileId(b.id);
  // The remembered id equals the selection, so there is nothing to alternate with and B steps to C
  // again.
  run({{Op::quick, "C", "quick_switch"}});
}

TEST_F(ProfileManagerSwitching, SingleWorkspaceRelaunchesItselfAndEmptyListDoesNothing) {
  store->deleteProfile(b);
  store->deleteProfile(c);
  store->setSelectedProfileId(a.id);
  // With one entry the next step wraps onto the same workspace, so A is both launched and
  // remembered.
  run({{Op::next, "A", "workspace_switcher"}});
  EXPECT_EQ(store->lastUsedProfileId(), a.id);
  store->deleteProfile(a);
  // Tasks are run before the clear. An event still queued from the switch above would otherwise
  // arrive later and spoil the check for none.
  mainThread.runUntilIdle();
  analytics.events.clear();
  run({{Op::next, "", ""}, {Op::quick, "", ""}});
  EXPECT_TRUE(switchEvents().empty());
}

using StartupWorkspace = StoreFixture;

TEST_F(StartupWorkspace, LaunchesOnceThreeSecondsAfterStartUp) {
  BrowserProfile a = workspace("A"), b = workspace("B");
  writeStore({a, b});
  // An absent action or lastLaunched removes that setting, and a null expectedLog demands that
  // nothing at all is logged.
  struct Case {
    const char* name;
    std::optional<std::string> action;
    std::optional<std::string> lastLaunched;
    bool onboarded;
    std::string expectedLaunch;  // empty: none
    const char* expectedLog;
  } cases[] = {
      {"specific", b.id.lowerStr(), std::nullopt, true, "B", "🚀 [STARTUP] launching startup workspace 'B'"},
      {"last used", std::string("last"), a.id.str(), true, "A", "🚀 [STARTUP] launching startup workspace 'A'"},
      {"last used without a record", std::string("last"), std::string("garbage"), true, "",
       "⏭️ [STARTUP] no startup workspace to launch (action: last)"},
      {"deleted workspace", Uuid::random().str(), std::nullopt, true, "",
       "⏭️ [STARTUP] no startup workspace to launch"},
      {"onboarding not completed", std::string("last"), a.id.str(), false, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.action ? settings->setString("startupWorkspaceAction", *c.action) : settings->remove("startupWorkspaceAction");
    c.lastLaunched ? settings->setString("lastLaunchedWorkspaceID", *c.lastLaunched)
                   : settings->remove("lastLaunchedWorkspaceID");
    settings->setBool("hasCompletedOnboarding", c.onboarded);
    launcher.launches.clear();
    // The launcher is shared by the cases, so what it kept from one launch must not reach the
    // next.
    launcher.lastLaunched.reset();
    auto store = makeStore();
    log::Capture capture;
    store->scheduleStartupWorkspace();
    // The repeated call must add no second launch, which the extra ten seconds at the end would
    // reveal.
    store->scheduleStartupWorkspace();

    // Stops just short of the delay. The next 0.1 seconds bring the total to 3.0, where the launch
    // is due.
    mainThread.advanceBy(Seconds(2.9));
    EXPECT_TRUE(launcher.launches.empty());
    mainThread.advanceBy(Seconds(0.1));
    if (c.expectedLaunch.empty()) {
      EXPECT_TRUE(launcher.launches.empty());
    } else {
      ASSERT_EQ(launcher.launches.size(), 1u);
      EXPECT_EQ(launcher.launches[0].name, c.expectedLaunch);
      EXPECT_EQ(launcher.launches[0].source, "startup");
    }
    if (c.expectedLog)
      EXPECT_TRUE(capture.contains(c.expectedLog));
    else
      EXPECT_TRUE(capture.lines().empty()) << "silent";
    mainThread.advanceBy(Seconds(10));
    EXPECT_EQ(launcher.launches.size(), c.expectedLaunch.empty() ? 0u : 1u) << "only once";
  }
}

TEST_F(StartupWorkspace, TheSettingIsReadAgainWhenTheDelayEnds) {
  BrowserProfile a = workspace("A");
  writeStore({a});
  settings->setBool("hasCompletedOnboarding", true);

  settings->setString("startupWorkspaceAction", a.id.str());
  auto store = makeStore();
  store->scheduleStartupWorkspace();
  settings->setString("startupWorkspaceAction", "none");
  // The choice is read at this point, so the "none" set after scheduling wins over the id that was
  // there when the delay began.
  mainThread.advanceBy(Seconds(3));
  EXPECT_TRUE(launcher.launches.empty());

  // Nothing scheduled when the choice was "none"; a second call never schedules.
  settings->setString("startupWorkspaceAction", "none");
  auto second = makeStore();
  second->scheduleStartupWorkspace();
  settings->setString("startupWorkspaceAction", a.id.str());
  // The first call used up this store's single chance although it set no timer. The flag is
  // therefore true below while no launch follows.
  second->scheduleStartupWorkspace();
  EXPECT_TRUE(second->startupWorkspaceScheduled());
  mainThread.advanceBy(Seconds(5));
  EXPECT_TRUE(launcher.launches.empty());
}

TEST_F(StartupWorkspace, ALaunchDuringTheDelayWins) {
  BrowserProfile a = workspace("A"), b = workspace("B");
  writeStore({a, b});
  settings->setBool("hasCompletedOnboarding", true);
  settings->setString("startupWorkspaceAction", a.id.str());
  auto store = makeStore();
  store->scheduleStartupWorkspace();
  mainThread.advanceBy(Seconds(1));
  // This launch goes straight to the launcher and not through the store, so the store has to learn
  // of it from the launcher when the delay ends.
  launcher.launchWorkspace(b, "hotkey");
  log::Capture capture;
  mainThread.advanceBy(Seconds(2));
  EXPECT_EQ(launcher.launches.size(), 1u);
  EXPECT_TRUE(capture.contains("⏭️ [STARTUP] a workspace was already launched — skipping startup workspace"));
}

TEST_F(StartupWorkspace, NothingIsScheduledUnderTheTestRunner) {
  writeStore({workspace("A")});
  settings->setBool("hasCompletedOnboarding", true);
  settings->setString("startupWorkspaceAction", "last");
  environment["XCTestBundlePath"] = "";
  auto store = makeStore();
  store->scheduleStartupWorkspace();
  // An empty queue proves that no timer was set, which says more than seeing no launch would.
  EXPECT_EQ(mainThread.nextDelay(), std::nullopt);
}

TEST_F(StartupWorkspace, AGoneStoreLaunchesNothing) {
  BrowserProfile a = workspace("A");
  writeStore({a});
  settings->setBool("hasCompletedOnboarding", true);
  settings->setString("startupWorkspaceAction", a.id.str());
  auto store = makeStore();
  store->scheduleStartupWorkspace();
  // Destroys the store while its delayed task is still queued. The task must notice this and do
  // nothing, since using the store would touch freed memory.
  store.reset();
  mainThread.advanceBy(Seconds(3));
  EXPECT_TRUE(launcher.launches.empty());
}

}  // namespace
}  // namespace lw::testing
