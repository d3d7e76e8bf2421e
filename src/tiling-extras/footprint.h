#pragma once
// The preview box that drag-to-snap shows over the frame a window will take. Screen coordinates
// (bottom-left origin, y up). Main thread only.

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"

namespace lw {

class Defaults;

class Footprint {
 public:
  virtual ~Footprint() = default;
  // Whether showing and hiding fade the alpha (the setting, and a compositor to draw it).
  virtual bool fades() const = 0;
  virtual double alphaValue() const = 0;
  // The window's own visibility, whatever its alpha.
  virtual bool isOnScreen() const = 0;
  virtual void setFrame(const Rect& rect, bool display) = 0;
  virtual void orderFront() = 0;
  // A fade-out that a new orderFront overtakes leaves the footprint on screen.
  virtual void orderOut() = 0;
  // Glides (or grows) to the rect over the duration.
  virtual void animateFrame(const Rect& rect, Seconds duration) = 0;
  // A resize's own duration, before the user's multiplier.
  virtual Seconds animationResizeTime(const Rect& rect) const = 0;
};

// Shown: at full alpha when it fades, else mapped.
bool footprintShown(const Footprint& footprint, const Defaults& defaults);

// Records what the logic asks, e.g. "frame 0,0 500x800", "front", "out", "animate 0,0 500x800 0.2".
// Shows and hides at once: alpha jumps to the shown alpha and back to 0.
class FakeFootprint final : public Footprint {
 public:
  // Shown alpha: "footprintAlpha" at the time of showing.
  explicit FakeFootprint(const Defaults& defaults, bool fades = true) : defaults_(defaults), fades_(fades) {}

  bool fades() const override { return fades_; }
  double alphaValue() const override { return alpha_; }
  bool isOnScreen() const override { return onScreen_; }
  void setFrame(const Rect& rect, bool display) override;
  void orderFront() override;
  void orderOut() override;
  void animateFrame(const Rect& rect, Seconds duration) override;
  Seconds animationResizeTime(const Rect&) const override { return Seconds(0.2); }

  const Rect& frame() const { return frame_; }
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

 private:
  const Defaults& defaults_;
  bool fades_;
  double alpha_ = 0;
  bool onScreen_ = false;
  Rect frame_;
  std::vector<std::string> calls_;
};

}  // namespace lw
