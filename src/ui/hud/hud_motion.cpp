/*
 * Computes the card's motion and the ring's geometry from plain numbers, with no state kept
 * between calls. The spring's closed-form response gives the scale directly, and gives the easing
 * curve once progress is stretched over the settling time. Entrance and exit just fill in a fade
 * description, whose transforms stay unset with reduced motion.
 */
#include "ui/hud/hud_motion.h"

#include <algorithm>
#include <cmath>

namespace lw::hud {

namespace {
constexpr double kSettleThreshold = 0.001;

double naturalFrequency() { return std::sqrt(Spring::stiffness / Spring::mass); }
}  // namespace

// With these constants the natural frequency is about 19.04 and the ratio about 0.76, so the
// spring overshoots slightly before it settles.
double Spring::dampingRatio() { return damping / (2 * std::sqrt(stiffness * mass)); }

double Spring::displacement(double t) {
  if (t <= 0) return 1;
  const double w0 = naturalFrequency();
  const double zeta = dampingRatio();
  const double decay = zeta * w0;
  if (zeta < 1) {
    const double wd = w0 * std::sqrt(1 - zeta * zeta);
    return std::exp(-decay * t) * (std::cos(wd * t) + decay / wd * std::sin(wd * t));
  }
  return std::exp(-w0 * t) * (1 + w0 * t);  // critically damped or stiffer: no overshoot
}

double Spring::settlingDuration() {
  const double w0 = naturalFrequency();
  // Keeps the ratio below 1 so that wd is not zero in the division below.
  const double zeta = std::min(dampingRatio(), 0.999999);
  const double decay = zeta * w0;
  const double wd = w0 * std::sqrt(1 - zeta * zeta);
  // The envelope of the underdamped response bounds it from the start.
  const double amplitude = std::sqrt(1 + (decay / wd) * (decay / wd));
  // Solves amplitude * exp(-decay * t) = 0.001 for t: an amplitude near 1.54 and a decay near
  // 14.47 give about 0.51 seconds.
  return std::log(amplitude / kSettleThreshold) / decay;
}

double Spring::scaleAt(double t) { return 1 + (fromScale - 1) * displacement(t); }

double Spring::easing(double progress) {
  // The displacement left at the settling time is small but need not be zero, so the end is pinned
  // to exactly 1.
  if (progress >= 1) return 1;
  return 1 - displacement(progress * settlingDuration());
}

CardMotion entranceMotion(bool reduceMotion) {
  CardMotion m;
  m.duration = reduceMotion ? 0.1 : 0.14;
  m.fromOpacity = 0;
  m.toOpacity = 1;
  m.easeOut = true;
  if (!reduceMotion) {
    m.fromTransform = CardTransform{0.96, 20};
    m.toTransform = CardTransform{};
  }
  return m;
}

CardMotion exitMotion(bool reduceMotion, double onScreenOpacity) {
  CardMotion m;
  m.duration = reduceMotion ? 0.1 : 0.17;
  m.fromOpacity = onScreenOpacity;
  m.toOpacity = 0;
  m.easeOut = false;
  if (!reduceMotion) {
    m.fromTransform = CardTransform{};
    m.toTransform = CardTransform{0.97, 0};
  }
  return m;
}

bool playsTerminalBeat(bool reduceMotion) { return !reduceMotion; }

std::optional<RingArc> ringArc(double x, double y, double width, double height, double lineWidth, double fraction) {
  const double w = width - lineWidth;
  const double h = height - lineWidth;
  const double radius = std::min(w, h) / 2;
  if (!(radius > 0)) return std::nullopt;
  return RingArc{x + width / 2, y + height / 2, radius, std::clamp(fraction, 0.0, 1.0) * 360.0};
}

}  // namespace lw::hud
