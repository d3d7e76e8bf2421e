#pragma once
// The controller of the floating card that shows a workspace launch: puts each state on it, dims the
// screens while a launch runs, dismisses the card by itself after a delay that depends on the
// outcome (paused while the pointer rests on it), answers Escape with a cancel question and turns a
// click into the next step. Main thread only; late steps compare a show generation instead of locking.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/executor.h"
#include "hud/hud_latency_ledger.h"
#include "hud/hud_surface.h"
#include "hud/launch_outcome.h"

namespace lw {

namespace platform {
class RunningApplications;
}

enum class HudKey { y, returnKey, keypadEnter, n, escape, other };
// The card's buttons: Cancel on a loading card, Yes and No on the cancel question.
enum class HudControl { cancel, confirmCancel, keepOpening };

class LaunchHUD {
 public:
  struct Dependencies {
    HudSurface& surface;
    Executor& main;
    Clock& clock;
    platform::RunningApplications& apps;
    std::function<void()> showMainWindow;
    // Stops the running launch, which then shows its final card.
    std::function<void()> cancelLaunch;
    // Opens the window-control settings; empty where the desktop has none.
    std::function<void()> openAccessibilitySettings;
  };

  static constexpr double shadowPadding = 36;
  static constexpr double cardWidth = 380;
  static constexpr double windowWidth = cardWidth + 2 * shadowPadding;
  // A loading card that hears nothing new for this long gives the screens back.
  static constexpr Seconds loadingWatchdog{60};

  explicit LaunchHUD(Dependencies deps);
  ~LaunchHUD();
  LaunchHUD(const LaunchHUD&) = delete;
  LaunchHUD& operator=(const LaunchHUD&) = delete;

  // A fresh card for a launch; `appIdentities` are the workspace's applications, brought forward when
  // the card was hidden.
  void show(const HUDState& state, std::set<std::string> appIdentities);
  // A new state on the current card; a fresh card when none was ever built.
  void updateState(const HUDState& state);
  // The screen holding the card, else the primary one.
  std::optional<HudScreen> screen() const;
  void setOnCancelRequested(std::function<void()> callback) { onCancelRequested_ = std::move(callback); }

  // Events from the surface. Keys answer whether they were consumed; the surface passes only the
  // keys pressed while the card itself has the keyboard.
  bool handleKeyDown(HudKey key);
  // A button of the card pressed: the same as its keys (Escape, Y, N).
  void handleControl(HudControl control);
  void handleClick();
  void pauseAutoDismiss();
  void resumeAutoDismiss();
  void dismiss(Seconds delay = Seconds(0));
  // A window the launch opened has mapped, perhaps above the card: the card comes back on top.
  void launchedWindowMapped();

  const std::optional<HUDState>& currentState() const { return currentState_; }
  bool confirmingCancel() const { return confirmingCancel_; }
  const HUDLatencyLedger& ledger() const { return ledger_; }
  int showGeneration() const { return showGeneration_; }
  // Where the card goes on its screen: 452 wide, centred, its middle at 65 % of the visible height.
  Rect cardFrame() const;

 private:
  void render(bool redisplay);
  void activateWorkspaceApps();
  void enterCancelConfirmation();
  void leaveCancelConfirmation();
  void confirmCancel();
  void scheduleAutoDismiss(Seconds delay);
  void cancelAutoDismiss();
  void scheduleByState();
  void armWatchdog();
  void performDismiss(int generation);
  void finishDimFade(int generation);
  void finishDismiss(int generation);
  void mark(HUDLatencyMark mark);
  // Runs fn later on the main executor, unless this controller is gone by then.
  void later(Seconds delay, std::function<void()> fn);
  std::function<void()> guarded(std::function<void()> fn);

  Dependencies deps_;
  std::function<void()> onCancelRequested_;
  bool built_ = false;
  double fittingHeight_ = 140;
  std::optional<HUDState> currentState_;
  HUDLatencyLedger ledger_;
  bool didPlayTerminalBeat_ = false;
  bool keyMonitorInstalled_ = false;
  // Executors cannot cancel; a scheduled dismissal runs only while its token is the current one.
  std::uint64_t dismissToken_ = 0;
  bool dismissScheduled_ = false;
  std::optional<Instant> dismissDeadline_;
  std::optional<Seconds> pausedRemaining_;
  std::uint64_t watchdogToken_ = 0;
  std::set<std::string> profileAppIdentities_;
  bool confirmingCancel_ = false;
  int showGeneration_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace lw
