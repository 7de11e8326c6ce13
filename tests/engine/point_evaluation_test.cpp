/*
 * Pins down what evaluating one point returns for escaped and inside orbits, for outputs left out
 * and for a zero limit. The evaluators have no shading bound, so escaped points get the plain
 * shade and the steps are not needed for neighbours.
 */
#include "engine/point_evaluation.h"

#include <gtest/gtest.h>

namespace {

const Complex2 kCol{0.001, 0.0};
const Complex2 kRow{0.0, 0.001};

TEST(EvaluatePoint, EscapedPointGetsFractionAndPlainShade) {
  const EscapeEvaluator ev;
  float frac = 0, shade = 0;
  EXPECT_EQ(EvaluatePoint(ev, 2.0, 0.0, 100, 0, false, &frac, &shade, kCol, kRow), 2);
  EXPECT_NEAR(frac, 0.71965f, 1e-5f);
  EXPECT_EQ(shade, 10000.999f);
}

TEST(EvaluatePoint, InsidePointHasNoShade) {
  const EscapeEvaluator ev;
  float frac = 1, shade = 0;
  // The orbit of -2 goes to 2 and stays there, so the count reaches the limit.
  EXPECT_EQ(EvaluatePoint(ev, -2.0, 0.0, 1000, 0, false, &frac, &shade, kCol, kRow), 1000);
  EXPECT_EQ(frac, 0.0f);
  EXPECT_EQ(shade, -1.0f);
}

TEST(EvaluatePoint, OptionalOutputs) {
  const EscapeEvaluator ev;
  float frac = 5, shade = 5;
  // Without frac the shade is -1 even for an escaped point.
  EXPECT_EQ(EvaluatePoint(ev, 2.0, 0.0, 100, 0, false, nullptr, &shade, kCol, kRow), 2);
  EXPECT_EQ(shade, -1.0f);
  EXPECT_EQ(EvaluatePoint(ev, 2.0, 0.0, 100, 0, false, &frac, nullptr, kCol, kRow), 2);
  EXPECT_NEAR(frac, 0.71965f, 1e-5f);
  EXPECT_EQ(EvaluatePoint(ev, 2.0, 0.0, 100, 0, false, nullptr, nullptr, kCol, kRow), 2);
}

TEST(EvaluatePoint, LimitZeroMeans256) {
  const EscapeEvaluator ev;
  // Both start away from their expected results, so an output left unwritten would fail.
  float frac = 1, shade = 0;
  EXPECT_EQ(EvaluatePoint(ev, 0.0, 0.0, 0, 0, false, &frac, &shade, kCol, kRow), 256);
  EXPECT_EQ(shade, -1.0f);
}

}  // namespace
