#include "engine/surface_shade.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/texture_shape.h"

namespace {

// A point a little way out of the main cardioid, with neighbours half a step
// of 0.002 away along the columns and the rows.
constexpr double kX = -0.75;
constexpr double kY = 0.1;

ShadePoint SamplePoint() {
  ShadePoint p;
  p.x = kX;
  p.y = kY;
  p.count = 20;
  p.frac = 0.4;
  p.zx = 30.0;
  p.zy = 40.0;
  p.maxIt = 256;
  return p;
}

ShadeNeighbours SampleNeighbours() {
  ShadeNeighbours n;
  n.column = {kX + 0.001, kY, 20, 0.3};
  n.row = {kX, kY + 0.001, 21, 0.1};
  return n;
}

// The tone shares a float with a light level of up to 10000, so it is only
// resolved to about 1/1024.
constexpr double kToneTolerance = 6e-4;

int LightLevel(float shade) { return static_cast<int>(std::trunc(shade)); }
float Tone(float shade) { return shade - std::trunc(shade); }

struct Shaded {
  float shade;
  float frac;
  double maxRawLight;
};

Shaded ShadeWith(const TextureSettings& s, double normaliser = 1.0, double rotate = 0.0,
                 ShadePoint p = SamplePoint(), ShadeNeighbours n = SampleNeighbours(),
                 int code = 0) {
  ShadeStatistics stats;
  stats.SetLightNormaliser(normaliser);
  const ShadeContext context = MakeShadeContext(s, rotate, code);
  float frac = static_cast<float>(p.frac);
  const float shade = Shade(context, stats, p, n, frac);
  return {shade, frac, stats.MaxRawLight()};
}

TEST(Shade, NoTextureNoLightIsFullLightWithTopTone) {
  TextureSettings s;
  s.Texture = false;
  s.Light3D = false;
  const Shaded out = ShadeWith(s);
  EXPECT_EQ(out.shade, 10000.999f);
  EXPECT_EQ(out.shade, kUnlitShade);
  EXPECT_EQ(out.frac, 0.4f);  // the fraction is left alone
  EXPECT_EQ(out.maxRawLight, 0.0);
}

TEST(Shade, NoTextureWithLightStretchesTheFractionSlightly) {
  TextureSettings s;
  s.Texture = false;
  const Shaded out = ShadeWith(s);
  EXPECT_NEAR(Tone(out.shade), 0.999, kToneTolerance);
  EXPECT_FLOAT_EQ(out.frac, 0.4f + (1.0f - 0.999f) * 7.0f);
}

// Default settings (shape 3, two lights, texture on), worked out by hand.
TEST(Shade, DefaultLookHandComputed) {
  const Shaded out = ShadeWith(TextureSettings{});
  EXPECT_EQ(LightLevel(out.shade), 8490);
  EXPECT_NEAR(Tone(out.shade), 0.5375, kToneTolerance);
  EXPECT_NEAR(out.frac, 4.145462, 2e-4);
  EXPECT_NEAR(out.maxRawLight, 0.4986340, 1e-5);

  // A frame normalised to a brighter maximum dims the same point.
  const Shaded dimmer = ShadeWith(TextureSettings{}, 0.5);
  EXPECT_EQ(LightLevel(dimmer.shade), 6745);
  EXPECT_NEAR(Tone(dimmer.shade), 0.6214, kToneTolerance);
}

TEST(Shade, OneLightUsesOnlyTheMainLightWithWeight2_5) {
  TextureSettings s;
  s.NumLights = 1;
  const Shaded out = ShadeWith(s);
  EXPECT_NEAR(out.maxRawLight, 0.6488400, 1e-5);
  EXPECT_EQ(LightLevel(out.shade), 9541);
}

TEST(Shade, RotatedLightAndSolids) {
  TextureSettings s;
  s.Shape = 4;
  s.Solids = true;
  s.RotateLight = 1.0;
  const Shaded out = ShadeWith(s, 1.0, 0.5);
  EXPECT_NEAR(out.maxRawLight, 0.6372155, 1e-5);
  EXPECT_EQ(LightLevel(out.shade), 9460);
  EXPECT_NEAR(Tone(out.shade), 0.2849, kToneTolerance);
  EXPECT_EQ(out.frac, 0.0f);  // straws have no solid part
}

TEST(Shade, CircleTrapUsesTheHemisphereNormal) {
  ShadePoint p;
  p.x = 0.2;
  p.y = 0.1;
  p.count = 5;
  p.frac = 0.5;
  p.zx = 0.05;
  p.zy = -0.08;
  p.maxIt = 256;
  // The neighbours must not be read: give them nonsense.
  ShadeNeighbours junk;
  junk.column = {1e9, -1e9, 0, -5.0};
  junk.row = junk.column;
  const Shaded out = ShadeWith(TextureSettings{}, 1.0, 0.0, p, junk, kCircleTrapFunction);
  EXPECT_NEAR(out.maxRawLight, 1.1191350, 1e-5);
  EXPECT_EQ(LightLevel(out.shade), 10000);
  EXPECT_NEAR(Tone(out.shade), 0.37834, kToneTolerance);
  EXPECT_NEAR(out.frac, 4.851645, 2e-4);
}

TEST(Shade, ShapeSevenShowsTheLightAtFullLevel) {
  TextureSettings s;
  s.Shape = 7;
  float previousTone = -1.0f;
  int distinctTones = 0;
  for (int rowCount : {19, 20, 21, 23, 30}) {
    for (double normaliser : {0.5, 1.0, 3.0}) {
      ShadeNeighbours n = SampleNeighbours();
      n.row.count = rowCount;
      const Shaded out = ShadeWith(s, normaliser, 0.0, SamplePoint(), n);
      EXPECT_EQ(LightLevel(out.shade), 10000) << rowCount << " " << normaliser;
      if (Tone(out.shade) != previousTone) ++distinctTones;
      previousTone = Tone(out.shade);
    }
  }
  EXPECT_GT(distinctTones, 5);  // the tone follows the light
}

TEST(Shade, NoShadowKeepsFullLightLevel) {
  TextureSettings s;
  s.Shadow = 0.0f;
  for (int rowCount : {5, 20, 21, 100}) {
    ShadeNeighbours n = SampleNeighbours();
    n.row.count = rowCount;
    EXPECT_EQ(LightLevel(ShadeWith(s, 1.0, 0.0, SamplePoint(), n).shade), 10000) << rowCount;
  }
}

TEST(Shade, ZeroLengthNormalGivesNoLight) {
  // All three samples at the same place and height: the normal is the zero
  // vector, no light falls on it, and with Shadow 0.5 the level is halved.
  ShadeNeighbours flat;
  flat.column = {kX, kY, 20, 0.4};
  flat.row = flat.column;
  const Shaded out = ShadeWith(TextureSettings{}, 1.0, 0.0, SamplePoint(), flat);
  EXPECT_EQ(out.maxRawLight, 0.0);
  EXPECT_EQ(LightLevel(out.shade), 5000);
}

TEST(Shade, NonFiniteHeightStillPacks) {
  // The circle trap's exact centre has count + frac = 0: the height is
  // infinite. The shade must still be a light level with a tone.
  ShadePoint p;
  p.count = 0;
  p.frac = 0.0;
  p.maxIt = 100;
  const Shaded out = ShadeWith(TextureSettings{}, 1.0, 0.0, p, {}, kCircleTrapFunction);
  EXPECT_TRUE(std::isfinite(out.shade));
  EXPECT_GE(out.shade, 0.0f);
  EXPECT_LT(out.shade, 10001.0f);
}

TEST(Shade, HugeFinalZOfHighDegreeMapsKeepsItsAngle) {
  // z after the extra iteration of z^9 + c can be ~1e105, far past the float
  // range; only its direction counts. A power-of-two scale leaves every
  // direction exact, so the shade must not change at all.
  for (int shape : {1, 2, 3, 22}) {
    TextureSettings s;
    s.Shape = shape;
    ShadePoint small = SamplePoint();
    small.zx = 3.0;
    small.zy = -4.0;
    ShadePoint huge = small;
    huge.zx = std::ldexp(3.0, 300);
    huge.zy = std::ldexp(-4.0, 300);
    const Shaded a = ShadeWith(s, 1.0, 0.0, small, SampleNeighbours(), 7);
    const Shaded b = ShadeWith(s, 1.0, 0.0, huge, SampleNeighbours(), 7);
    EXPECT_TRUE(std::isfinite(b.shade)) << shape;
    EXPECT_EQ(a.shade, b.shade) << shape;
    EXPECT_EQ(a.frac, b.frac) << shape;
  }
}

// Over every shape and a grid of settings, angles, fractions and neighbour
// heights the shade packs to a light level of 0..10000 and a tone of
// 0..0.999 (as a float at the shade's magnitude).
TEST(Shade, PacksWithinRangeForEveryShape) {
  for (int shape = 0; shape < kTextureShapeCount; ++shape) {
    for (int flags = 0; flags < 8; ++flags) {
      TextureSettings s;
      s.Shape = shape;
      s.Look3D = (flags & 1) != 0;
      s.Solids = (flags & 2) != 0;
      s.NumLights = (flags & 4) != 0 ? 1 : 2;
      s.Texture = shape != 14;
      s.Light3D = shape != 15;
      for (float shadow : {0.0f, 0.5f, 1.0f}) {
        for (float contrastPow : {0.5f, 3.5f}) {
          s.Shadow = shadow;
          s.ContrastPow = contrastPow;
          s.ContrastLo = contrastPow > 1.0f ? 0.1f : 1.0f;
          s.ContrastHi = contrastPow > 1.0f ? 1.3f : 0.85f;
          for (int ai = -7; ai <= 8; ++ai) {
            const double angle = ai * 3.14159265358979 / 8.0;
            for (int fi = 0; fi <= 4; ++fi) {
              ShadePoint p = SamplePoint();
              p.frac = fi / 4.0;
              p.count = 1 + ai + 7 + fi * 40;
              p.zx = 50.0 * std::cos(angle);
              p.zy = 50.0 * std::sin(angle);
              ShadeNeighbours n = SampleNeighbours();
              n.row.count = p.count + (fi % 3) - 1;
              n.column.count = p.count + (ai % 2);
              for (double normaliser : {0.2, 1.0, 5.0}) {
                const Shaded out = ShadeWith(s, normaliser, 0.3, p, n);
                ASSERT_TRUE(std::isfinite(out.shade)) << "shape " << shape;
                ASSERT_TRUE(std::isfinite(out.frac)) << "shape " << shape;
                const int level = LightLevel(out.shade);
                ASSERT_GE(level, 0) << "shape " << shape;
                ASSERT_LE(level, 10000) << "shape " << shape;
                ASSERT_GE(Tone(out.shade), 0.0f) << "shape " << shape;
                ASSERT_LE(Tone(out.shade), 0.99903f) << "shape " << shape;
              }
            }
          }
        }
      }
    }
  }
}

TEST(ShadeContext, LightsTurnWithTheView) {
  TextureSettings s;  // light at (-3, -4.5)
  ShadeContext context = MakeShadeContext(s, 0.0, 0);
  EXPECT_FLOAT_EQ(context.light1X, -3.0f);
  EXPECT_FLOAT_EQ(context.light1Y, -4.5f);
  EXPECT_FLOAT_EQ(context.light2X, -0.5f);
  EXPECT_NEAR(context.light2Y, 0.0f, 1e-7f);

  // A quarter turn, half from the view and half from RotateLight.
  s.RotateLight = 3.14159265358979 / 4.0;
  UpdateShadeContext(context, s, 3.14159265358979 / 4.0, 0);
  EXPECT_NEAR(context.light1X, 4.5f, 1e-5f);
  EXPECT_NEAR(context.light1Y, -3.0f, 1e-5f);
  EXPECT_NEAR(context.light2X, 0.0f, 1e-6f);
  EXPECT_NEAR(context.light2Y, -0.5f, 1e-6f);

  // A new light position with the same angle moves the light at once.
  s.LightX = 1.0;
  s.LightY = 0.0;
  UpdateShadeContext(context, s, 3.14159265358979 / 4.0, 0);
  EXPECT_NEAR(context.light1X, 0.0f, 1e-6f);
  EXPECT_NEAR(context.light1Y, 1.0f, 1e-6f);
}

TEST(ShadeContext, NeighboursAreNeededOnlyForLitEscapeMaps) {
  TextureSettings s;
  EXPECT_TRUE(MakeShadeContext(s, 0.0, 0).needsNeighbours);
  EXPECT_TRUE(MakeShadeContext(s, 0.0, 7).needsNeighbours);
  EXPECT_FALSE(MakeShadeContext(s, 0.0, kCircleTrapFunction).needsNeighbours);
  s.Light3D = false;
  EXPECT_FALSE(MakeShadeContext(s, 0.0, 0).needsNeighbours);
  EXPECT_EQ(MakeShadeContext(s, 0.0, 5).degree, 7.0f);
  EXPECT_EQ(MakeShadeContext(s, 0.0, kCircleTrapFunction).degree, 2.0f);
}

TEST(ShadeStatistics, MaximumAndNormaliser) {
  ShadeStatistics stats;
  EXPECT_EQ(stats.LightNormaliser(), 1.0);
  stats.NormaliseToMaxRawLight();
  EXPECT_EQ(stats.LightNormaliser(), 1.0);  // nothing lit yet
  stats.RaiseMaxRawLight(0.5);
  stats.RaiseMaxRawLight(0.25);
  stats.RaiseMaxRawLight(1.25);
  stats.RaiseMaxRawLight(1.0);
  EXPECT_EQ(stats.MaxRawLight(), 1.25);
  stats.NormaliseToMaxRawLight();
  EXPECT_EQ(stats.LightNormaliser(), 0.8);
  stats.ResetFrame();
  EXPECT_EQ(stats.MaxRawLight(), 0.0);
  EXPECT_EQ(stats.LightNormaliser(), 0.8);  // kept until the next sampling
}

}  // namespace
