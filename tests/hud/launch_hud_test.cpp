/*
 * Drives the launch card through a fake surface, a fake app list and a clock that moves only when
 * a test advances it. A test shows or updates a state, sends keys, clicks or button presses, lets
 * the executor run the work that is due, and then reads what the surface holds. Closing is
 * asynchronous, so checks after a dismissal need settle() or an advance first. The cancel callback
 * calls back into the same card, as a launcher would, which makes re-entry part of what is tested.
 */
#include "hud/launch_hud.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "platform/apps/fake_running_applications.h"
#include "support/fake_hud_surface.h"

namespace lw {
namespace {

using R = UnplacedApp::Reason;
using testing::FakeHudSurface;

const HUDState kLoading = HUDState::Loading{"Work", "Preparing", 0, 0};
// Stays up for four seconds unless the pointer holds it.
const HUDState kSuccess4s = HUDState::Success{"Work", 3, 2, true};

class LaunchHUDTest : public ::testing::Test {
 protected:
  LaunchHUDTest() {
    apps.add({.pid = 10, .appIdentity = "org.gnome.Nautilus", .localizedName = "Files"});
    apps.add({.pid = 11, .appIdentity = "org.other", .localizedName = "Other"});
  }

  // Builds the card on first use, so a test can replace the cancel callback beforehand. The
  // callback is copied at that moment: setting it later has no effect until hud_ is reset.
  LaunchHUD& hud() {
    if (!hud_)
      hud_ = std::make_unique<LaunchHUD>(LaunchHUD::Dependencies{
          surface, main, clock, apps, [this] { ++mainWindowShown; }, cancel ? cancel : [this] {
            // As the launcher does: stop and put the final card up.
            ++cancels;
            // Runs inside the card's own key or button handler; hud_ is already set by then, so
            // this reaches the same card.
            hud().updateState(HUDState::Cancelled{"Work"});
          },
          {}});
    return *hud_;
  }
  // Runs what is due now (dismissal steps run asynchronously on the main executor).
  void settle() { main.runUntilIdle(); }

  FakeClock clock;
  ManualExecutor main{clock};
  FakeHudSurface surface;
  platform::FakeRunningApplications apps;
  int mainWindowShown = 0;
  int cancels = 0;
  std::function<void()> cancel;
  // Declared last and therefore destroyed first, while the surface, executor and clock handed to
  // it still exist.
  std::unique_ptr<LaunchHUD> hud_;
};

// One of the four seconds is used before the pause, and the ten hovered seconds do not count.
// Three remain after the resume: the card is still up at 2.9 and gone at 3.1.
TEST_F(LaunchHUDTest, HoveredCardClosesTheRemainingTimeAfterThePointerLeaves) {
  hud().show(kSuccess4s, {});
  main.advanceBy(Seconds(1));
  hud().pauseAutoDismiss();
  main.advanceBy(Seconds(10));
  EXPECT_TRUE(surface.visible);
  hud().resumeAutoDismiss();
  main.advanceBy(Seconds(2.9));
  EXPECT_TRUE(surface.visible);
  main.advanceBy(Seconds(0.2));
  EXPECT_FALSE(surface.visible);
  EXPECT_FALSE(hud().currentState());
}

TEST_F(LaunchHUDTest, ShowDuringADismissalKeepsTheNewCard) {
  hud().show(kSuccess4s, {});
  // Holds back the animation callbacks so that the new show arrives in the middle of the exit.
  surface.holdCompletions = true;
  hud().dismiss();
  settle();  // the dims are fading
  hud().show(kLoading, {"org.gnome.Nautilus"});
  surface.completeAnimations();  // the old exit ends
  settle();
  EXPECT_TRUE(surface.visible);
  EXPECT_EQ(hud().currentState(), kLoading);
  // The finished fade belongs to the old dismissal. If it continued with its next steps, it would
  // take the new card off the screen.
  EXPECT_EQ(surface.count("animateOut"), 0u);
  EXPECT_EQ(surface.count("orderOut"), 0u);
}

// An update names no workspace apps, so it can put up the card but has nothing to activate.
TEST_F(LaunchHUDTest, UpdateBeforeAnyShowBuildsTheCardAndActivatesNothing) {
  hud().updateState(kLoading);
  EXPECT_EQ(surface.builds, 1);
  EXPECT_TRUE(surface.visible);
  EXPECT_TRUE(apps.requests().empty());
  EXPECT_EQ(hud().ledger().reusedWindow, false);
}

TEST_F(LaunchHUDTest, HiddenCardActivatesTheWorkspaceAppsAndDimsLater) {
  hud().show(kLoading, {"org.gnome.Nautilus"});
  EXPECT_EQ(apps.requests(), std::vector<std::string>{"activate 10"});
  ASSERT_EQ(surface.dims.size(), 1u);
  EXPECT_DOUBLE_EQ(surface.dims[0].duration, 0.3);
  EXPECT_DOUBLE_EQ(surface.dims[0].delay, 0.1);

  hud().show(kLoading, {"org.gnome.Nautilus"});  // still visible: no activation, dim at once
  EXPECT_EQ(apps.requests().size(), 1u);
  EXPECT_DOUBLE_EQ(surface.dims[1].duration, 0.2);
  EXPECT_DOUBLE_EQ(surface.dims[1].delay, 0.0);
  EXPECT_EQ(surface.builds, 1);

  hud().dismiss();
  settle();
  log::Capture lines;
  hud().show(kLoading, {"org.gnome.Nautilus"});  // hidden again: reused window, activation, late dim
  EXPECT_EQ(apps.requests().size(), 2u);
  EXPECT_DOUBLE_EQ(surface.dims.back().duration, 0.3);
  EXPECT_DOUBLE_EQ(surface.dims.back().delay, 0.1);
  EXPECT_TRUE(hud().ledger().reusedWindow);
}

TEST_F(LaunchHUDTest, Keys) {
  struct Case {
    const char* name;
    HUDState state;
    bool confirming;
    HudKey key;
    bool consumed;
    bool visibleAfter;
    bool confirmingAfter;
  };
  const std::vector<Case> cases{
      {"Escape on a result closes it", kSuccess4s, false, HudKey::escape, true, false, false},
      {"Escape on loading asks", kLoading, false, HudKey::escape, true, true, true},
      {"other key on loading passes", kLoading, false, HudKey::y, false, true, false},
      {"N returns to the card", kLoading, true, HudKey::n, true, true, false},
      {"Escape returns to the card", kLoading, true, HudKey::escape, true, true, false},
      {"other key while asking passes", kLoading, true, HudKey::other, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old card goes before its surface is replaced, so nothing it still does can touch the
    // fresh one.
    hud_.reset();
    surface = FakeHudSurface{};
    hud().show(c.state, {});
    if (c.confirming) {
      // The question is reached the way a user reaches it, by a first Escape, so the key under
      // test is the second one.
      ASSERT_TRUE(hud().handleKeyDown(HudKey::escape));
    }
    EXPECT_EQ(hud().handleKeyDown(c.key), c.consumed);
    settle();
    EXPECT_EQ(surface.visible, c.visibleAfter);
    EXPECT_EQ(hud().confirmingCancel(), c.confirmingAfter);
    EXPECT_EQ(surface.showsCancelQuestion, c.confirmingAfter);
  }
  // Hides the fake behind the card's back. The last case left a loading card with its question
  // open, where Escape would otherwise be consumed.
  surface.visible = false;
  EXPECT_FALSE(hud().handleKeyDown(HudKey::escape));  // a hidden card hears nothing
}

// Each pair is one way to ask and one way to confirm. The callback has to run exactly once, and
// the card stays up because that callback replaces it with the cancelled state.
TEST_F(LaunchHUDTest, ConfirmedCancelStopsTheLaunchOnceAndKeepsTheCard) {
  // Asking and answering by key or by the card's buttons, in any mix.
  using Step = std::function<void(LaunchHUD&)>;
  const Step escape = [](LaunchHUD& h) { EXPECT_TRUE(h.handleKeyDown(HudKey::escape)); };
  const Step cancelButton = [](LaunchHUD& h) { h.handleControl(HudControl::cancel); };
  const Step yesButton = [](LaunchHUD& h) { h.handleControl(HudControl::confirmCancel); };
  auto key = [](HudKey k) { return Step([k](LaunchHUD& h) { EXPECT_TRUE(h.handleKeyDown(k)); }); };
  const std::vector<std::pair<Step, Step>> ways = {{escape, key(HudKey::y)},           {escape, key(HudKey::returnKey)},
                                                   {escape, key(HudKey::keypadEnter)}, {cancelButton, yesButton},
                                                   {cancelButton, key(HudKey::y)},     {escape, yesButton}};
  for (std::size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    hud_.reset();
    cancels = 0;
    hud().show(kLoading, {});
    ways[i].first(hud());
    EXPECT_TRUE(hud().confirmingCancel());
    ways[i].second(hud());
    settle();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(surface.visible);
    EXPECT_FALSE(hud().confirmingCancel());
    EXPECT_EQ(surface.content, HUDState(HUDState::Cancelled{"Work"}));
  }
}

// Controls are checked against the current state, so a late or stray press does nothing:
// confirming needs an open question, and asking needs a loading card.
TEST_F(LaunchHUDTest, ButtonsActOnlyWhereTheyStand) {
  hud().show(kLoading, {});
  hud().handleControl(HudControl::confirmCancel);  // no question asked: no cancel
  hud().handleControl(HudControl::keepOpening);
  EXPECT_FALSE(hud().confirmingCancel());
  hud().handleControl(HudControl::cancel);
  EXPECT_TRUE(hud().confirmingCancel());
  hud().handleControl(HudControl::keepOpening);  // No goes back to the card
  EXPECT_FALSE(hud().confirmingCancel());
  EXPECT_FALSE(surface.showsCancelQuestion);
  hud().updateState(kSuccess4s);
  hud().handleControl(HudControl::cancel);  // a result has nothing to cancel
  EXPECT_FALSE(hud().confirmingCancel());
  EXPECT_EQ(cancels, 0);
}

TEST_F(LaunchHUDTest, ConfirmedCancelThatNoLaunchAnswersClosesTheCard) {
  // Puts up no final card, so the loading card has to close itself or it would stay for good.
  cancel = [] {};  // the launch had already ended
  hud().show(kLoading, {});
  hud().handleKeyDown(HudKey::escape);
  hud().handleKeyDown(HudKey::y);
  settle();
  EXPECT_FALSE(surface.visible);
}

TEST_F(LaunchHUDTest, AResultReplacesTheCancelQuestion) {
  cancel = [this] { hud().updateState(HUDState::Cancelled{"Work"}); };
  hud().show(kLoading, {});
  hud().handleKeyDown(HudKey::escape);
  // The result arrives while the question is open and takes its place, because there is no launch
  // left to cancel.
  hud().updateState(kSuccess4s);
  EXPECT_FALSE(hud().confirmingCancel());
  EXPECT_FALSE(surface.showsCancelQuestion);
  EXPECT_EQ(surface.content, kSuccess4s);

  // Back to loading, to check that a new question can be asked and confirmed after one was swept
  // away.
  hud().updateState(kLoading);
  hud().handleKeyDown(HudKey::escape);
  hud().handleKeyDown(HudKey::y);
  EXPECT_EQ(surface.content, (HUDState{HUDState::Cancelled{"Work"}}));
  EXPECT_FALSE(surface.dimmed) << "the screens are given back with the cancelled card";
}

// What a click does depends on the state: success ignores it, a partial error opens the main
// window and closes, and missing window control only logs and closes. The window count therefore
// stays at 1 after the last click.
TEST_F(LaunchHUDTest, Clicks) {
  hud().show(kSuccess4s, {});
  hud().handleClick();
  settle();
  EXPECT_TRUE(surface.visible);  // a success card ignores clicks

  hud().updateState(HUDState::PartialError{"Work", {{"Mail", "Mail is not installed"}}});
  hud().handleClick();
  settle();
  EXPECT_FALSE(surface.visible);
  EXPECT_EQ(mainWindowShown, 1);

  log::Capture lines;
  hud().show(HUDState::PartialPlacement{"Work", {{"Mail", R::noAccessibilityPermission}}}, {});
  hud().handleClick();
  settle();
  EXPECT_FALSE(surface.visible);
  EXPECT_EQ(mainWindowShown, 1);
  EXPECT_TRUE(lines.contains("[HUD] Window control has no settings to open"));
}

// The watch counts from the latest progress, not from the show. At 30 s it restarts, so 59 s later
// the screens are still dimmed, and one more second gives them back while the card itself stays.
TEST_F(LaunchHUDTest, SilentLoadingCardGivesTheScreensBackAfterAMinute) {
  hud().show(kLoading, {});
  main.advanceBy(Seconds(30));
  hud().updateState(HUDState::Loading{"Work", "Mail", 1, 3});  // progress restarts the watch
  log::Capture lines;
  main.advanceBy(Seconds(59));
  EXPECT_TRUE(surface.dimmed);
  main.advanceBy(Seconds(1));
  EXPECT_FALSE(surface.dimmed);
  EXPECT_TRUE(surface.visible);
  EXPECT_EQ(lines.count("[HUD] No launch progress for 60 s"), 1u);

  // New progress after the timeout dims the screens again.
  hud().updateState(HUDState::Loading{"Work", "Notes", 2, 3});
  EXPECT_TRUE(surface.dimmed);
  hud().updateState(kSuccess4s);
  // Two quiet minutes after a result add no second line, as the watch ends with loading.
  main.advanceBy(Seconds(120));
  EXPECT_EQ(lines.count("[HUD] No launch progress"), 1u);
}

// The second result neither replays the beat nor moves the terminal time. Loading is thus 2 s, and
// the hold is the 6 s the partial error stays up.
TEST_F(LaunchHUDTest, DismissalLogsTheLedgerAndResetsTheCard) {
  log::Capture lines;
  hud().show(kLoading, {});
  main.advanceBy(Seconds(2));
  hud().updateState(kSuccess4s);
  hud().updateState(HUDState::PartialError{"Work", {{"Mail", "Mail is not installed"}}});
  EXPECT_EQ(surface.count("playTerminalBeat"), 1u);
  main.advanceBy(Seconds(6));
  EXPECT_FALSE(surface.visible);
  EXPECT_FALSE(hud().currentState());
  EXPECT_EQ(surface.count("removeKeyMonitor"), 1u);
  EXPECT_TRUE(lines.contains(
      "⏱️ [HUD] visible=0.0ms (budget OK, window built) construct=0.0ms loading=2000.0ms hold=6000.0ms"));
}

// The card is centred at half the width and 0.65 of the height of the visible frame: x = 500 - 226
// = 274 and y = 40 + 494 - 50 = 484. A fitting height of 80 is raised to 100.
TEST_F(LaunchHUDTest, CardSitsAtTwoThirdsOfTheVisibleFrame) {
  surface.screenValue = HudScreen{{0, 0, 1000, 800}, {0, 40, 1000, 760}};
  surface.fittingHeight = 80;  // below the minimum
  hud().show(kLoading, {});
  EXPECT_EQ(surface.frame, Rect(500 - 226, 40 + 0.65 * 760 - 50, 452, 100));
  // Without a screen the centre falls back to the origin, which leaves minus half the card's size
  // as its position.
  surface.screenValue.reset();
  surface.fittingHeight = 160;
  hud().updateState(kSuccess4s);
  EXPECT_EQ(surface.frame, Rect(-226, -80, 452, 160));
}

}  // namespace
}  // namespace lw
