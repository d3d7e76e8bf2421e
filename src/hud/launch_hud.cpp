/*
 * Drives one reusable card window through a launch: show builds or reuses it, updateState puts
 * later states on it, and both restart the dismissal timer and the watchdog. Timer tasks carry a
 * token and do nothing once it is outdated; the later dismissal stages compare a show generation
 * in the same way. Dismissal fades the dims, then moves the card out, then cleans up in
 * finishDismiss, which leaves the window built for the next show. Keys, buttons and clicks lead
 * into the same dismiss and cancel-question methods.
 */
#include "hud/launch_hud.h"

#include <algorithm>

#include "base/log.h"
#include "platform/apps/running_applications.h"

namespace lw {

// deps_ is declared before onCancelRequested_, so it is already filled when cancelLaunch is copied
// from it; swapping the two members would read an unset value.
LaunchHUD::LaunchHUD(Dependencies deps) : deps_(std::move(deps)), onCancelRequested_(deps_.cancelLaunch) {}

LaunchHUD::~LaunchHUD() { alive_.reset(); }

// The closure holds only a weak reference to alive_, so a callback that outlives the controller
// finds it expired and never touches `this`.
std::function<void()> LaunchHUD::guarded(std::function<void()> fn) {
  return [alive = std::weak_ptr<int>(alive_), fn = std::move(fn)] {
    if (alive.lock()) fn();
  };
}

void LaunchHUD::later(Seconds delay, std::function<void()> fn) {
  // A zero or negative delay is still posted, never run inline, so callers can finish their own
  // work first.
  if (delay <= Seconds(0))
    deps_.main.post(guarded(std::move(fn)));
  else
    deps_.main.postAfter(delay, guarded(std::move(fn)));
}

void LaunchHUD::mark(HUDLatencyMark m) { ledger_.mark(m, HUDLatencyLedger::now(deps_.clock)); }

// With a visible frame 1920 by 1000 starting at 0,0 and a card 140 high, x is 960 - 226 = 734 and
// y is 650 - 70 = 580.
Rect LaunchHUD::cardFrame() const {
  double height = built_ ? std::max(fittingHeight_, 100.0) : 140.0;
  auto screen = deps_.surface.screen();
  Rect visible = screen ? screen->visibleFrame : Rect{};
  return {visible.midX() - windowWidth / 2, visible.minY() + 0.65 * visible.height() - height / 2, windowWidth, height};
}

std::optional<HudScreen> LaunchHUD::screen() const { return deps_.surface.screen(); }

void LaunchHUD::render(bool redisplay) {
  // Content goes first because setContent returns the height that cardFrame uses on the next line.
  // currentState_ must be set before any call.
  fittingHeight_ = deps_.surface.setContent(*currentState_, confirmingCancel_);
  deps_.surface.setFrame(cardFrame(), redisplay);
}

void LaunchHUD::show(const HUDState& state, std::set<std::string> appIdentities) {
  ledger_ = {};
  mark(HUDLatencyMark::showRequested);
  didPlayTerminalBeat_ = false;

  bool wasHidden = true;
  if (built_) {
    wasHidden = !deps_.surface.isVisible();
    ledger_.reusedWindow = true;
  } else {
    deps_.surface.buildWindow();
    built_ = true;
    // A placeholder loading card gives the new window a measured height before the real state is
    // rendered.
    fittingHeight_ = deps_.surface.setContent(HUDState::Loading{}, false);
    deps_.surface.setFrame(cardFrame(), false);
  }
  mark(HUDLatencyMark::windowReady);

  // Outdates finishDimFade and finishDismiss steps still pending from an earlier card, which would
  // otherwise take this one down.
  ++showGeneration_;
  currentState_ = state;
  confirmingCancel_ = false;
  profileAppIdentities_ = std::move(appIdentities);

  render(false);
  deps_.surface.resetToRest();
  deps_.surface.orderFront();
  mark(HUDLatencyMark::visible);

  if (!keyMonitorInstalled_) {
    deps_.surface.installKeyMonitor();
    keyMonitorInstalled_ = true;
  }
  deps_.surface.animateIn();

  if (state.isTerminal()) {
    mark(HUDLatencyMark::terminal);
    didPlayTerminalBeat_ = true;  // a card that opens on a result gets no beat
  }

  if (wasHidden) {
    activateWorkspaceApps();
    deps_.surface.updateDim(state, true, Seconds(0.3), Seconds(0.1));
  } else {
    deps_.surface.updateDim(state, true, Seconds(0.2), Seconds(0));
  }

  scheduleByState();
  armWatchdog();
  deps_.surface.flush();
  HUDSignpost::event("hud.shown");
}

void LaunchHUD::updateState(const HUDState& state) {
  if (!built_) {
    show(state, {});
    return;
  }
  currentState_ = state;
  confirmingCancel_ = false;
  render(true);

  if (state.isTerminal()) {
    mark(HUDLatencyMark::terminal);
    // The beat plays once per show: a second terminal state on the same card changes the content
    // without replaying it.
    if (!didPlayTerminalBeat_) {
      didPlayTerminalBeat_ = true;
      deps_.surface.playTerminalBeat();
    }
  }
  deps_.surface.updateDim(state, true, Seconds(0.2), Seconds(0));
  scheduleByState();
  armWatchdog();
  deps_.surface.flush();
}

void LaunchHUD::activateWorkspaceApps() {
  if (profileAppIdentities_.empty()) return;
  for (const auto& app : deps_.apps.runningApplications())
    if (app.appIdentity && profileAppIdentities_.count(*app.appIdentity))
      deps_.apps.activateAsync(app.pid, deps_.main, [](bool) {});
}

// Cancelling first matters for states without a delay: a loading or total-error card must not
// inherit the timer of the state before it.
void LaunchHUD::scheduleByState() {
  cancelAutoDismiss();
  if (auto delay = currentState_->autoDismissDelay()) scheduleAutoDismiss(Seconds(*delay));
}

void LaunchHUD::armWatchdog() {
  // The token advances before the early return, so a terminal state also retires the running
  // watchdog. With updates at 0 s and 50 s, the task due at 60 s finds an old token and the one
  // due at 110 s acts.
  auto token = ++watchdogToken_;
  if (!currentState_ || currentState_->isTerminal()) return;
  later(loadingWatchdog, [this, token] {
    if (token != watchdogToken_ || !currentState_ || currentState_->isTerminal()) return;
    // The dims swallow every click on every screen; a launch that went silent must not keep them.
    deps_.surface.updateDim(std::nullopt, true, Seconds(0.2), Seconds(0));
    log::event("⚠️", "HUD", "No launch progress for 60 s; screens no longer dimmed");
  });
}

void LaunchHUD::scheduleAutoDismiss(Seconds delay) {
  auto token = ++dismissToken_;
  dismissScheduled_ = true;
  // The deadline is kept beside the posted task only so that pauseAutoDismiss can work out how
  // much time is left.
  dismissDeadline_ = deps_.clock.monotonicNow() + toSteady(delay);
  later(delay, [this, token] {
    if (token == dismissToken_ && dismissScheduled_) dismiss();
  });
}

void LaunchHUD::cancelAutoDismiss() {
  ++dismissToken_;
  dismissScheduled_ = false;
  dismissDeadline_.reset();
  // Dropping the remainder as well keeps a later resumeAutoDismiss from reviving a dismissal that
  // was cancelled while paused.
  pausedRemaining_.reset();
}

// Turns the deadline into a remainder: a 4 s delay paused after 1.5 s leaves 2.5 s for
// resumeAutoDismiss. A pause past the deadline leaves 0, and a second pause returns early and
// keeps the first remainder.
void LaunchHUD::pauseAutoDismiss() {
  if (!dismissDeadline_) return;
  pausedRemaining_ = std::max(Seconds(*dismissDeadline_ - deps_.clock.monotonicNow()), Seconds(0));
  ++dismissToken_;
  dismissScheduled_ = false;
  dismissDeadline_.reset();
}

void LaunchHUD::resumeAutoDismiss() {
  if (!pausedRemaining_) return;
  Seconds remaining = *pausedRemaining_;
  pausedRemaining_.reset();
  scheduleAutoDismiss(remaining);
}

void LaunchHUD::dismiss(Seconds delay) {
  cancelAutoDismiss();
  // The generation is taken now, not when the task runs, so the stages that compare it belong to
  // the card that was up at this call.
  int generation = showGeneration_;
  later(delay, [this, generation] { performDismiss(generation); });
}

void LaunchHUD::performDismiss(int generation) {
  if (!built_) return;
  deps_.surface.fadeOutDims(guarded([this, generation] { finishDimFade(generation); }));
}

void LaunchHUD::finishDimFade(int generation) {
  if (generation != showGeneration_) return;
  deps_.surface.animateOut(guarded([this, generation] { finishDismiss(generation); }));
}

// Runs only after both animations have reported back. built_ stays true, so the next show reuses
// the window, while the state, the question and the identities are cleared for it.
void LaunchHUD::finishDismiss(int generation) {
  if (generation != showGeneration_) return;
  deps_.surface.orderOut();
  if (keyMonitorInstalled_) {
    deps_.surface.removeKeyMonitor();
    keyMonitorInstalled_ = false;
  }
  deps_.surface.removeScreenChangeObserver();
  mark(HUDLatencyMark::dismissed);
  HUDLatencyLedger::log(ledger_.summary());
  currentState_.reset();
  confirmingCancel_ = false;
  didPlayTerminalBeat_ = false;
  profileAppIdentities_.clear();
  ++watchdogToken_;
}

void LaunchHUD::launchedWindowMapped() {
  // show puts the card up with the same orderFront, so the visibility check keeps a late window
  // from bringing back a dismissed card.
  if (built_ && deps_.surface.isVisible()) deps_.surface.orderFront();
}

bool LaunchHUD::handleKeyDown(HudKey key) {
  if (!built_ || !deps_.surface.isVisible()) return false;
  // While the question is up, Escape means no and returns to the loading card; keys that answer
  // nothing are passed on as not consumed.
  if (confirmingCancel_) {
    switch (key) {
      case HudKey::y:
      case HudKey::returnKey:
      case HudKey::keypadEnter:
        confirmCancel();
        return true;
      case HudKey::n:
      case HudKey::escape:
        leaveCancelConfirmation();
        return true;
      default:
        return false;
    }
  }
  if (key != HudKey::escape) return false;
  if (currentState_ && currentState_->is<HUDState::Loading>())
    enterCancelConfirmation();
  else
    dismiss();
  return true;
}

void LaunchHUD::handleControl(HudControl control) {
  if (!built_ || !deps_.surface.isVisible() || !currentState_) return;
  switch (control) {
    case HudControl::cancel:
      // The state may have changed since the button was drawn, so each button is checked against
      // what the card shows now.
      if (currentState_->is<HUDState::Loading>()) enterCancelConfirmation();
      break;
    case HudControl::confirmCancel:
      if (confirmingCancel_) confirmCancel();
      break;
    case HudControl::keepOpening:
      leaveCancelConfirmation();
      break;
  }
}

void LaunchHUD::confirmCancel() {
  confirmingCancel_ = false;
  if (currentState_)
    log::event("\u23F9\uFE0F", "HUD", "the user confirmed cancelling " + currentState_->quotedProfileName());
  if (onCancelRequested_ && currentState_) {
    // The launch stops and puts its final card up; until then the card drops the question.
    render(true);
    resumeAutoDismiss();
    // The callback may call updateState before it returns, which is why the question is cleared
    // and rendered beforehand and currentState_ is read again afterwards.
    onCancelRequested_();
    // No launch answered (it had already ended): the card must not keep reading as opening.
    if (currentState_ && !currentState_->isTerminal()) dismiss();
  } else {
    dismiss();
  }
}

void LaunchHUD::enterCancelConfirmation() {
  if (confirmingCancel_ || !currentState_) return;
  log::event("\u2753", "HUD", "asks whether to cancel opening " + currentState_->quotedProfileName());
  confirmingCancel_ = true;
  pauseAutoDismiss();
  render(true);
}

void LaunchHUD::leaveCancelConfirmation() {
  if (!confirmingCancel_ || !currentState_) return;
  confirmingCancel_ = false;
  render(true);
  resumeAutoDismiss();
}

void LaunchHUD::handleClick() {
  if (!currentState_) return;
  // The action is read before dismissal starts, and a state without one leaves the card and its
  // timer alone.
  auto action = currentState_->clickAction();
  if (!action) return;
  cancelAutoDismiss();
  dismiss();
  switch (*action) {
    case HUDClickAction::openAccessibilitySettings:
      if (deps_.openAccessibilitySettings)
        deps_.openAccessibilitySettings();
      else
        log::event("⚠️", "HUD", "Window control has no settings to open in this session");
      break;
    case HUDClickAction::openMainWindow:
      // Posted rather than called, so the main window opens after this click handler has returned.
      if (deps_.showMainWindow) later(Seconds(0), deps_.showMainWindow);
      break;
  }
}

}  // namespace lw
