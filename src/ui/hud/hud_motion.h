#pragma once
// The card's motion, as plain numbers: the outcome spring, the fades of entrance and exit, and the
// loading ring's arc. Qt-free so the curves can be checked without a window.

#include <optional>

namespace lw::hud {

// The outcome beat: a damped spring (mass 1) that starts at a scale of 1.02 and settles at 1.0.
struct Spring {
  static constexpr double mass = 1.0;
  static constexpr double stiffness = 362.5199045395539;
  static constexpr double damping = 28.940732323978697;
  static constexpr double fromScale = 1.02;

  static double dampingRatio();
  // The share of the starting displacement left after `t` seconds (1 at rest start, 0 settled).
  static double displacement(double t);
  // Seconds until the displacement stays within a thousandth of its start.
  static double settlingDuration();
  // The scale on screen `t` seconds into the beat.
  static double scaleAt(double t);
  // As an easing curve over the settling duration: 0 at the start, 1 once settled (overshoots past 1).
  static double easing(double progress);
};

struct CardTransform {
  double scale = 1.0;
  double dy = 0.0;  // upward offset in points
  bool operator==(const CardTransform&) const = default;
};

// One fade of the card, with the scale or offset that goes with it when motion is not reduced.
struct CardMotion {
  double duration = 0;
  double fromOpacity = 1, toOpacity = 1;
  std::optional<CardTransform> fromTransform, toTransform;  // none: the card neither scales nor moves
  bool easeOut = true;                                      // else ease-in
};

CardMotion entranceMotion(bool reduceMotion);
// `onScreenOpacity` is what the card shows now, so a dismissal during the entrance starts from there.
CardMotion exitMotion(bool reduceMotion, double onScreenOpacity);
// None with reduced motion: the outcome plays no beat.
bool playsTerminalBeat(bool reduceMotion);

// The loading ring: an arc about the centre of a rect, inset by half the line width.
struct RingArc {
  double centerX = 0, centerY = 0, radius = 0;
  double spanDegrees = 0;  // counter-clockwise from 0 with y up
};
inline constexpr double kRingFraction = 0.72;
inline constexpr double kRingLineWidth = 2.5;
inline constexpr double kRingTurnSeconds = 1.1;
// None when the rect leaves no radius (nothing to draw).
std::optional<RingArc> ringArc(double x, double y, double width, double height, double lineWidth, double fraction);

// The card's fixed geometry.
inline constexpr double kCardWidth = 380;
inline constexpr double kShadowPadding = 36;
inline constexpr double kCornerRadius = 18;

}  // namespace lw::hud
