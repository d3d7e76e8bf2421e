#pragma once
// Everything visual of the heads-up card: its window, content, animations and the screen dims.
// The Qt card implements it; tests record the calls.

#include <functional>
#include <optional>

#include "base/clock.h"
#include "base/geometry.h"
#include "hud/launch_outcome.h"

namespace lw {

struct HudScreen {
  Rect frame;         // bottom-left origin, y up
  Rect visibleFrame;  // without panels and docks
  bool operator==(const HudScreen&) const = default;
};

class HudSurface {
 public:
  virtual ~HudSurface() = default;

  // Builds the window, its content and its animator (once per process).
  virtual void buildWindow() = 0;
  // Renders the state (with the cancel question when asked) and answers the content's fitting height.
  virtual double setContent(const HUDState& state, bool confirmingCancel) = 0;
  virtual void setFrame(const Rect& frame, bool redisplay) = 0;
  // Shows the window above others without taking the focus.
  virtual void orderFront() = 0;
  virtual void orderOut() = 0;
  virtual bool isVisible() const = 0;
  // The screen of the window, else the primary screen; none when there is no screen at all.
  virtual std::optional<HudScreen> screen() const = 0;

  // Keys reach LaunchHUD::handleKeyDown while a monitor is installed.
  virtual void installKeyMonitor() = 0;
  virtual void removeKeyMonitor() = 0;

  // The card's animations.
  virtual void resetToRest() = 0;
  virtual void animateIn() = 0;
  virtual void playTerminalBeat() = 0;
  virtual void animateOut(std::function<void()> completion) = 0;

  // Dims every screen for a loading or total-error state; any other state, or none, fades the dims
  // away. The delay holds the old opacity until the animation starts.
  virtual void updateDim(const std::optional<HUDState>& state, bool animated, Seconds duration, Seconds delay) = 0;
  // Takes every dim away with the dismissal's fade (and stops following screen changes); runs
  // `completion` once they are gone, at once when there were none.
  virtual void fadeOutDims(std::function<void()> completion) = 0;
  // Stops following screen changes.
  virtual void removeScreenChangeObserver() = 0;

  // Commits pending visual changes.
  virtual void flush() = 0;
};

}  // namespace lw
