#include "engine/surface_shading.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/escaped_shade.h"
#include "engine/point_evaluation.h"

namespace {

const Complex2 kCol{0.004, 0.001};
const Complex2 kRow{-0.001, 0.004};

struct Bound {
  SurfaceShading shading;
  EscapeEvaluator evaluator;
  explicit Bound(const TextureSettings& s, int code = 0) {
    UpdateShadeContext(shading.context, s, 0.2, code);
    evaluator.shading = &shading;
  }
};

TEST(SurfaceShading, EvaluatePointShadesThroughTheBoundShading) {
  Bound bound{TextureSettings{}};
  const double x = -0.7435;
  const double y = 0.1314;
  float frac = 0.0f;
  float shade = 0.0f;
  const int count = EvaluatePoint(bound.evaluator, x, y, 500, 0, false, &frac, &shade, kCol, kRow);
  ASSERT_LT(count, 500);
  EXPECT_NE(shade, kUnlitShade);
  EXPECT_GT(bound.shading.statistics.MaxRawLight(), 0.0);

  // The same through the single-point wrapper, from a fresh frame.
  SurfaceShading again;
  UpdateShadeContext(again.context, TextureSettings{}, 0.2, 0);
  EscapeEvaluator plain;
  ShadePoint p;
  p.x = x;
  p.y = y;
  p.maxIt = 500;
  p.count = IterateEscape(plain, x, y, 500, 0, false, &p.frac, &p.zx, &p.zy);
  float wrapperFrac = static_cast<float>(p.frac);
  const float wrapperShade =
      ShadeWithScalarNeighbours(plain, again, p, kCol, kRow, false, wrapperFrac);
  EXPECT_EQ(shade, wrapperShade);
  EXPECT_EQ(frac, wrapperFrac);
  EXPECT_EQ(again.statistics.MaxRawLight(), bound.shading.statistics.MaxRawLight());

  // The straw length stretched the stored fraction.
  EXPECT_GT(frac, static_cast<float>(p.frac));
}

TEST(SurfaceShading, NeighbourResultsDecideTheLight) {
  // The wrapper's neighbours are really evaluated: swapping the column and
  // row steps turns the estimated normal upside down, so a lit point goes
  // dark (or the other way round).
  Bound bound{TextureSettings{}};
  bound.shading.statistics.SetLightNormaliser(0.05);  // keep the light below full
  ShadePoint p;
  p.x = -0.75;
  p.y = 0.05;
  p.maxIt = 300;
  p.count = IterateEscape(bound.evaluator, p.x, p.y, 300, 0, false, &p.frac, &p.zx, &p.zy);
  ASSERT_LT(p.count, 300);
  float f1 = static_cast<float>(p.frac);
  float f2 = f1;
  const Complex2 a{1e-4, 0.0};
  const Complex2 b{0.0, 1e-4};
  const float one = ShadeWithScalarNeighbours(bound.evaluator, bound.shading, p, a, b, false, f1);
  const float other =
      ShadeWithScalarNeighbours(bound.evaluator, bound.shading, p, b, a, false, f2);
  EXPECT_NE(std::trunc(one), std::trunc(other)) << one << " " << other;
}

TEST(SurfaceShading, UnlitSettingsAndUnboundEvaluatorGiveThePlainShade) {
  TextureSettings off;
  off.Texture = false;
  off.Light3D = false;
  Bound bound{off};
  EscapeEvaluator unbound;
  for (const EscapeEvaluator* ev : {&bound.evaluator, &unbound}) {
    float frac = 0.0f;
    float shade = 0.0f;
    float plainFrac = 0.0f;
    EvaluatePoint(*ev, 2.0, 0.0, 100, 0, false, &frac, &shade, kCol, kRow);
    EvaluatePoint(unbound, 2.0, 0.0, 100, 0, false, &plainFrac, nullptr, kCol, kRow);
    EXPECT_EQ(shade, 10000.999f);
    EXPECT_EQ(frac, plainFrac);
  }
  EXPECT_FALSE(ShadeNeedsNeighbours(bound.evaluator));
  EXPECT_FALSE(ShadeNeedsNeighbours(unbound));
}

TEST(SurfaceShading, CircleTrapNeedsNoNeighbours) {
  Bound bound{TextureSettings{}, kCircleTrapFunction};
  EXPECT_FALSE(ShadeNeedsNeighbours(bound.evaluator));
  float frac = 0.0f;
  float shade = 0.0f;
  // Starts inside the trap: count 0, frac 0.1 / 0.15.
  EXPECT_EQ(EvaluatePoint(bound.evaluator, 0.1, 0.0, 100, kCircleTrapFunction, false, &frac,
                          &shade, kCol, kRow),
            0);
  EXPECT_TRUE(std::isfinite(shade));
  EXPECT_GE(shade, 0.0f);
  EXPECT_LE(shade, 10001.0f);
  EXPECT_GT(bound.shading.statistics.MaxRawLight(), 0.0);
}

}  // namespace
