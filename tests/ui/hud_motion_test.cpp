/*
 * Checks the figures behind the card's movement and the loading ring as plain functions of time,
 * opacity or rectangle, with no widget or clock. The spring's displacement runs from 1 towards 0
 * and is scaled by 0.02 to give the card's size, while the entrance, exit and arc values are fixed
 * results of their inputs.
 */
#include "ui/hud/hud_motion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lw::hud {
namespace {

TEST(HudSpring, StartsAtTheBeatScaleAndSettlesToRestWithinItsDuration) {
  EXPECT_DOUBLE_EQ(Spring::scaleAt(0), 1.02);
  const double settle = Spring::settlingDuration();
  EXPECT_GT(settle, 0.3);
  EXPECT_LT(settle, 1.0);
  // The tolerance is a thousandth of the starting offset of 0.02, so settled means within 0.00002
  // of full size, and it has to hold for the whole second after.
  for (double t = settle; t < settle + 1; t += 0.01) EXPECT_NEAR(Spring::scaleAt(t), 1.0, 0.02 * 0.001) << t;
  EXPECT_DOUBLE_EQ(Spring::easing(0), 0);
  EXPECT_DOUBLE_EQ(Spring::easing(1), 1);
}

TEST(HudSpring, OvershootsOnceAsItsDampingRatioSays) {
  const double zeta = Spring::dampingRatio();
  EXPECT_NEAR(zeta, 0.76, 0.001);
  double lowest = 1;
  // Steps of half a millisecond land close enough to the lowest point for the 1e-4 tolerance. With
  // a ratio of 0.76 it is about -0.025, so the card shrinks to roughly 0.9995.
  for (double t = 0; t < Spring::settlingDuration(); t += 0.0005) lowest = std::min(lowest, Spring::displacement(t));
  // The first swing past rest of a damped spring reaches exp(-ζπ/√(1−ζ²)) of the start.
  EXPECT_NEAR(lowest, -std::exp(-zeta * M_PI / std::sqrt(1 - zeta * zeta)), 1e-4);
  EXPECT_LT(Spring::scaleAt(0.2), 1.0);  // the card dips just below full size
}

TEST(HudMotion, ReduceMotionOnlyFadesForATenthOfASecond) {
  struct Case {
    bool reduce;
    double inDuration, outDuration;
    bool moves, beat;
  };
  for (const Case c : {Case{false, 0.14, 0.17, true, true}, Case{true, 0.1, 0.1, false, false}}) {
    const CardMotion in = entranceMotion(c.reduce);
    EXPECT_DOUBLE_EQ(in.duration, c.inDuration);
    EXPECT_EQ(in.fromOpacity, 0);
    EXPECT_EQ(in.fromTransform.has_value(), c.moves);
    const CardMotion out = exitMotion(c.reduce, 1);
    EXPECT_DOUBLE_EQ(out.duration, c.outDuration);
    EXPECT_EQ(out.toTransform.has_value(), c.moves);
    EXPECT_EQ(playsTerminalBeat(c.reduce), c.beat);
  }
  EXPECT_EQ(entranceMotion(false).fromTransform, (CardTransform{0.96, 20}));
  EXPECT_EQ(exitMotion(false, 1).toTransform, (CardTransform{0.97, 0}));
}

// An exit can interrupt an entrance, so it starts from the current opacity and not from 1, which
// would flash.
TEST(HudMotion, ExitStartsFromTheOpacityOnScreen) { EXPECT_DOUBLE_EQ(exitMotion(false, 0.4).fromOpacity, 0.4); }

TEST(HudRing, ArcIsInsetByHalfTheLineAndNothingInAnEmptyRect) {
  auto arc = ringArc(0, 0, 22, 22, kRingLineWidth, kRingFraction);
  ASSERT_TRUE(arc);
  EXPECT_DOUBLE_EQ(arc->radius, (22 - 2.5) / 2);
  EXPECT_DOUBLE_EQ(arc->centerX, 11);
  EXPECT_NEAR(arc->spanDegrees, 0.72 * 360, 1e-9);
  EXPECT_FALSE(ringArc(0, 0, 0, 0, 2.5, 0.72));
  // The shorter side equals the line width, so the radius would be (2.5 - 2.5) / 2 = 0 and there
  // is no arc.
  EXPECT_FALSE(ringArc(0, 0, 2.5, 30, 2.5, 0.72));
  // Fractions outside 0 to 1 are clamped: 1.5 gives a full circle and -1 an empty span.
  EXPECT_DOUBLE_EQ(ringArc(0, 0, 10, 10, 1, 1.5)->spanDegrees, 360);
  EXPECT_DOUBLE_EQ(ringArc(0, 0, 10, 10, 1, -1)->spanDegrees, 0);
}

}  // namespace
}  // namespace lw::hud
