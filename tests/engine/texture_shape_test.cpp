/*
 * Checks TextureShape, which turns an angle, a fraction and a point into a level T and a solid
 * mask. Each test fills a TextureSettings, builds a ShadeContext from it with MakeShadeContext and
 * then samples, since settings and code number reach TextureShape through the context alone. The
 * kSpots table pins single formulas to worked values, while a grid over settings and coordinates
 * guards range, finiteness and variation.
 */
#include "engine/texture_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

ShadeContext ContextFor(int shape, int code = 0) {
  TextureSettings s;
  s.Shape = shape;
  return MakeShadeContext(s, 0.0, code);
}

// Valid only for shapes from 0 to below kTextureShapeCount, as the grid test uses it: 23 and -1
// come out true here although they must give zero. A shape that gains or loses its texture changes
// both this line and the list in ShapesWithoutTextureGiveZero.
bool IsTextured(int shape) { return shape != 0 && shape != 7 && (shape < 14 || shape > 21); }

TEST(TextureShape, GrainAtAngleZeroAndQuarterFraction) {
  // A = 32768, B = 16384: (49152 * 28001) mod 23531 = 493.
  const TextureSample grain = TextureShape(ContextFor(13), 0.0f, 0.25f, 1.0f, 0.0f);
  // 493 / 23531 is about 0.02095. The comparison allows 4 ulps, far less than the 1 / 23531
  // between neighbouring grain levels, so an integer off by one fails.
  EXPECT_FLOAT_EQ(grain.T, 493.0f / 23531.0f);
}

TEST(TextureShape, ShapesWithoutTextureGiveZero) {
  for (int shape : {0, 7, 14, 15, 16, 17, 18, 19, 20, 21, 23, -1}) {
    const TextureSample out = TextureShape(ContextFor(shape), 0.3f, 0.6f, 2.0f, 1.0f);
    EXPECT_EQ(out.T, 0.0f) << "shape " << shape;
    EXPECT_EQ(out.solid, 0.0f) << "shape " << shape;
  }
}

// One row of kSpots. Rows fill the members by position, so swapping two float members changes what
// the rows mean without a compile error.
struct Spot {
  int shape;
  // The petals rows at a 0.9, f 0.5 show the effect of bump: 0.85 gives 0.1687892, while 0.3 gives
  // 0.8312108, which is 1 - 0.1687892.
  float size, flat, bump, order;
  bool look3D, halfShift;
  int code;
  // a counts half turns, so 0.5 is a quarter of the circle, and f runs from 0 to 1. Only the rows
  // of shapes 2 and 22 move zx, zy away from 1, 0.
  float a, f, zx, zy;
  float T;
  float solid;
};

// Values worked out by hand (in double precision) from the shape formulas.
const Spot kSpots[] = {
    // angular waves
    {1, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.3f, 0.4f, 1.0f, 0.0f, 0.6389738f, 0.0f},
    {1, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 3, -0.7f, 0.9f, 1.0f, 0.0f, 0.4928079f, 0.0f},
    // dots on the sine coordinate, rounded and flat
    {2, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.0f, 0.5f, 3.0f, 4.0f, 0.7504816f, 0.0f},
    {2, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.0f, 0.35f, -3.0f, -1.0f, 0.3919059f, 0.0f},
    {2, 1.0f, 0.2f, 0.85f, 0.5f, false, false, 0, 0.0f, 0.6f, 1.0f, 2.0f, 0.8956439f, 0.0f},
    // dots on the powered angle
    {3, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.1f, 0.5f, 1.0f, 0.0f, 0.8158062f, 0.0f},
    {3, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, -0.95f, 0.3f, 1.0f, 0.0f, 0.1959749f, 0.0f},
    {3, 1.0f, 0.1f, 0.85f, 0.5f, false, true, 0, 0.2f, 0.55f, 1.0f, 0.0f, 0.2340136f, 0.0f},
    // straws: highlight and shadow, then flat
    {4, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, -0.95f, 0.05f, 1.0f, 0.0f, 0.7368946f, 0.0f},
    {4, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, -0.95f, 0.25f, 1.0f, 0.0f, 0.5593478f, 0.0f},
    {4, 0.6f, 0.5f, 0.85f, 0.5f, true, false, 0, -0.95f, 0.05f, 1.0f, 0.0f, 0.4567191f, 0.0f},
    {4, 1.0f, 0.1f, 0.85f, 0.5f, false, false, 0, 0.95f, 0.3f, 1.0f, 0.0f, 0.4620496f, 0.0f},
    {4, 0.6f, 0.5f, 0.85f, 0.5f, false, false, 0, -0.8f, 0.45f, 1.0f, 0.0f, 0.1581049f, 0.0f},
    // rings
    {5, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.0f, 0.3f, 1.0f, 0.0f, 0.9784753f, 0.0f},
    {5, 0.5f, 0.5f, 0.85f, 0.5f, false, false, 0, -0.35f, 0.65f, 1.0f, 0.0f, 0.6207087f, 0.0f},
    // petals, including the cube map's quarter turn and the inverted petals
    {6, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.9f, 0.5f, 1.0f, 0.0f, 0.1687892f, 0.0f},
    {6, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 1, -0.5f, 0.8f, 1.0f, 0.0f, 0.1617568f, 0.0f},
    {6, 1.0f, 0.5f, 0.85f, 0.5f, false, false, 0, -0.95f, 0.85f, 1.0f, 0.0f, 0.5433419f, 0.0f},
    {6, 1.0f, 0.1f, 0.3f, 0.5f, true, false, 0, 0.9f, 0.5f, 1.0f, 0.0f, 0.8312108f, 0.0f},
    // squares: outside, slope, top plateau for high and low BumpOut
    {8, 0.8f, 0.5f, 0.85f, 0.5f, true, false, 0, 0.1f, 0.5f, 1.0f, 0.0f, 0.85f, 0.0f},
    {8, 0.8f, 0.5f, 0.85f, 0.5f, true, false, 0, 0.25f, 0.2f, 1.0f, 0.0f, 0.74375f, 0.0f},
    {8, 0.8f, 0.5f, 0.85f, 0.5f, true, false, 0, -0.9f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f},
    {8, 0.8f, 0.5f, 0.3f, 0.5f, true, false, 0, -0.9f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f},
    // branching straws
    {9, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.05f, 0.5f, 1.0f, 0.0f, 0.9719214f, 0.0f},
    {9, 1.0f, 0.1f, 0.85f, 0.9f, true, false, 0, -0.95f, 0.25f, 1.0f, 0.0f, 0.4628824f, 0.0f},
    {9, 1.0f, 0.1f, 0.85f, 0.8f, false, false, 0, -0.1f, 0.9f, 1.0f, 0.0f, 0.3587320f, 0.0f},
    // branching circles
    {12, 1.0f, 0.5f, 0.85f, 0.8f, true, false, 0, -0.02f, 0.5f, 1.0f, 0.0f, 0.7734453f, 0.0f},
    {12, 1.0f, 0.3f, 0.2f, 0.9f, false, false, 0, -0.95f, 0.25f, 1.0f, 0.0f, 0.0945901f, 0.0f},
    // waves: crossed, single, flat
    {10, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, -0.95f, 0.35f, 1.0f, 0.0f, 0.3456698f, 0.0f},
    {10, 0.5f, 0.1f, 0.85f, 0.1f, true, false, 0, 0.3f, 0.5f, 1.0f, 0.0f, 0.0588732f, 0.0f},
    {10, 0.5f, 0.1f, 0.85f, 0.5f, false, false, 0, -0.6f, 0.35f, 1.0f, 0.0f, 0.5567121f, 0.0f},
    // sine band: off the band (solid) and on it
    {11, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.2f, 0.5f, 1.0f, 0.0f, 0.9410782f, 1.0f},
    {11, 1.0f, 0.5f, 0.85f, 0.5f, true, false, 0, 0.25f, 0.78f, 1.0f, 0.0f, 0.8536277f, 0.0f},
    // grain
    {13, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, -0.3f, 0.7f, 1.0f, 0.0f, 0.6806341f, 0.0f},
    // plain dots
    {22, 1.0f, 0.1f, 0.85f, 0.5f, true, false, 0, 0.0f, 0.4f, 3.0f, 4.0f, 0.8051346f, 0.0f},
    {22, 1.0f, 0.5f, 0.85f, 0.5f, true, false, 0, 0.0f, 0.6f, 1.0f, 2.0f, 0.8330303f, 0.0f},
};

TEST(TextureShape, HandComputedValues) {
  for (const Spot& spot : kSpots) {
    TextureSettings s;
    s.Shape = spot.shape;
    s.ShapeSize = spot.size;
    s.FlatSize = spot.flat;
    s.BumpOut = spot.bump;
    s.Order = spot.order;
    s.Look3D = spot.look3D;
    s.HalfShift = spot.halfShift;
    const ShadeContext context = MakeShadeContext(s, 0.0, spot.code);
    const TextureSample out = TextureShape(context, spot.a, spot.f, spot.zx, spot.zy);
    // The table holds double precision results to seven decimals, so the tolerance leaves room for
    // rounding that starts with the float inputs. The mask is either 0 or 1 and has to match
    // exactly.
    EXPECT_NEAR(out.T, spot.T, 2e-5)
        << "shape " << spot.shape << " a " << spot.a << " f " << spot.f;
    EXPECT_EQ(out.solid, spot.solid) << "shape " << spot.shape;
  }
}

// Every textured shape, over the settings' ranges and a grid of angles and
// fractions, stays finite within [0, 1], its solid mask is 0 or 1, and it
// really varies (a shape stuck at one value fails).
TEST(TextureShape, RangeOverSettingsAndCoordinates) {
  const float sizes[] = {0.05f, 0.5f, 1.0f};
  const float flats[] = {0.0f, 0.05f, 0.5f, 1.0f};
  const float bumps[] = {0.05f, 0.25f, 0.5f, 1.0f};
  const float orders[] = {0.0f, 0.5f, 1.0f};
  // Each shape gets 3 * 4 * 4 * 3 * 4 = 576 settings, sampled at 20 angles and 9 fractions: 103680
  // samples. Shapes without texture run too and must stay at zero.
  for (int shape = 0; shape < kTextureShapeCount; ++shape) {
    float lowest = 2.0f;
    float highest = -1.0f;
    for (float size : sizes)
      for (float flat : flats)
        for (float bump : bumps)
          for (float order : orders)
            for (int flags = 0; flags < 4; ++flags) {
              TextureSettings s;
              s.Shape = shape;
              s.ShapeSize = size;
              s.FlatSize = flat;
              s.BumpOut = bump;
              s.Order = order;
              s.Look3D = (flags & 1) != 0;
              s.HalfShift = (flags & 2) != 0;
              // Code 1, which the petals answer with a quarter turn, is tried only when both flags
              // are set; that adds the case without doubling the grid.
              const ShadeContext context = MakeShadeContext(s, 0.0, flags == 3 ? 1 : 0);
              // Runs a from -0.9 to 1.0; -1.0 is left out because it is the same direction as 1.0.
              for (int ai = -9; ai <= 10; ++ai) {
                const float a = static_cast<float>(ai) / 10.0f;
                // The point has to lie in the direction a names, or the sample's coordinates would
                // contradict each other; a = 0.5 gives about (0, 100).
                const float zx = 100.0f * std::cos(a * 3.14159265f);
                const float zy = 100.0f * std::sin(a * 3.14159265f);
                for (int fi = 0; fi <= 8; ++fi) {
                  const float f = static_cast<float>(fi) / 8.0f;
                  const TextureSample out = TextureShape(context, a, f, zx, zy);
                  // Has to come before the minimum and maximum below: std::min(lowest, NaN)
                  // returns lowest, so a NaN would leave no trace there. ASSERT ends the test at
                  // the first bad sample instead of reporting thousands.
                  ASSERT_TRUE(std::isfinite(out.T))
                      << "shape " << shape << " size " << size << " flat " << flat << " bump "
                      << bump << " order " << order << " flags " << flags << " a " << a << " f "
                      << f;
                  ASSERT_GE(out.T, -1e-6f) << "shape " << shape << " a " << a << " f " << f;
                  ASSERT_LE(out.T, 1.0f + 1e-6f) << "shape " << shape << " a " << a << " f " << f;
                  ASSERT_TRUE(out.solid == 0.0f || out.solid == 1.0f);
                  lowest = std::min(lowest, out.T);
                  highest = std::max(highest, out.T);
                }
              }
            }
    if (IsTextured(shape)) {
      // The spread is taken over all settings of the shape together, so a single setting may well
      // be flat.
      EXPECT_GT(highest - lowest, 0.5f) << "shape " << shape << " hardly varies";
    } else {
      EXPECT_EQ(highest, 0.0f) << "shape " << shape;
      EXPECT_EQ(lowest, 0.0f) << "shape " << shape;
    }
  }
}

TEST(TextureShape, DegreeOfTheCircleTrapIsTwo) {
  // The circle trap iterates z^2 + c, so angular waves repeat twice, as for
  // the plain map.
  TextureSettings s;
  s.Shape = 1;
  const ShadeContext trap = MakeShadeContext(s, 0.0, 100);
  const ShadeContext plain = MakeShadeContext(s, 0.0, 0);
  for (float a : {-0.8f, -0.1f, 0.35f, 0.9f}) {
    // No tolerance here: with equal degree, both contexts must give the very same level.
    EXPECT_EQ(TextureShape(trap, a, 0.7f, 1.0f, 0.0f).T,
              TextureShape(plain, a, 0.7f, 1.0f, 0.0f).T);
  }
}

}  // namespace
