#include "app/texture_randomiser.h"

#include <gtest/gtest.h>

#include "base/short_random.h"

namespace {

struct Draw {
  TextureSettings texture;
  int enhance = 1;
};

// One call with the shared stream seeded with 142 and the short generator
// with shortSeed.
Draw DrawOnce(bool lightingOnly, TextureSettings texture, std::uint32_t shortSeed = 1,
              TextureDrawInputs inputs = {}) {
  SharedRandom random;
  random.Seed(142);
  ShortRandom::Seed(shortSeed);
  Draw out;
  out.texture = texture;
  RandomiseTexture(lightingOnly, inputs, random, out.texture, out.enhance);
  return out;
}

void ExpectSeed142Lighting(const TextureSettings& t) {
  EXPECT_EQ(t.Shadow, 0.464466929f);
  EXPECT_EQ(t.LightX, 1.9382046131637853);
  EXPECT_EQ(t.LightY, -4.488371584104181);
  EXPECT_EQ(t.RotateLight, 5.672414145914468);
}

// Pins the order of the draws: every value below comes from one place in the
// seeded stream, so a reordered or extra draw moves them all, and seeded
// tours and searches would no longer repeat.
TEST(RandomiseTexture, LightAndTextureFromSeed) {
  const Draw d = DrawOnce(false, TextureSettings{});
  const TextureSettings& t = d.texture;
  EXPECT_EQ(d.enhance, 0);
  EXPECT_EQ(t.NumLights, 2);
  ExpectSeed142Lighting(t);
  EXPECT_EQ(t.Shape, 8);
  EXPECT_FLOAT_EQ(t.Order, 0.691036761f);
  EXPECT_FLOAT_EQ(t.ContrastHi, 0.525990903f);
  EXPECT_FLOAT_EQ(t.ContrastLo, 0.654386163f);
  EXPECT_EQ(t.StrawLength, 2.5546782f);
  EXPECT_TRUE(t.Look3D);
  EXPECT_FALSE(t.HalfShift);
  EXPECT_FALSE(t.Solids);
  EXPECT_EQ(t.SkinnyHi, -0.14620249f);
  EXPECT_EQ(t.SkinnyLo, 1.24120903f);
  EXPECT_EQ(t.ContrastPow, 3.04015541f);
  EXPECT_EQ(t.ShapeSize, 0.923412859f);
  EXPECT_EQ(t.FlatSize, 0.813508809f);
  EXPECT_EQ(t.BumpOut, 0.949651539f);
  // Untouched: the switches and the texture strength.
  EXPECT_TRUE(t.Texture);
  EXPECT_TRUE(t.Light3D);
  EXPECT_EQ(t.ContrastMax, 0.5f);
}

// Pins which choices the short generator makes: the number of lights and the
// solid-dot shape (a zero straw length), while the shared stream's lighting
// draws stay the same.
TEST(RandomiseTexture, OtherShortStreamPicksOneLightAndSolidDots) {
  const TextureSettings t = DrawOnce(false, TextureSettings{}, 5).texture;
  EXPECT_EQ(t.NumLights, 1);
  ExpectSeed142Lighting(t);
  EXPECT_EQ(t.Shape, 3);
  EXPECT_EQ(t.StrawLength, 0.0f);
  EXPECT_TRUE(t.Solids);
  EXPECT_EQ(t.SkinnyHi, 0.835464597f);
  EXPECT_EQ(t.SkinnyLo, -0.14620249f);
  EXPECT_EQ(t.ContrastPow, 1.37060452f);
  EXPECT_EQ(t.ShapeSize, 0.872992218f);
  EXPECT_EQ(t.FlatSize, 0.535051942f);
  EXPECT_EQ(t.BumpOut, 0.586868525f);
}

// Pins that without the 3D light no lighting values are drawn: the light
// keeps its place, the shadow takes its flat value, and the texture draws
// start earlier in the stream (hence values unlike the lit case).
TEST(RandomiseTexture, WithoutLightOnlyTheTextureIsDrawn) {
  TextureSettings start;
  start.Light3D = false;
  start.NumLights = 2;
  start.Shadow = 0.9f;
  const Draw d = DrawOnce(false, start);
  const TextureSettings& t = d.texture;
  EXPECT_EQ(d.enhance, 0);
  EXPECT_EQ(t.Shadow, 0.5f);
  EXPECT_EQ(t.NumLights, 2);
  EXPECT_EQ(t.LightX, -3.0);
  EXPECT_EQ(t.LightY, -4.5);
  EXPECT_EQ(t.RotateLight, 0.0);
  EXPECT_EQ(t.Shape, 3);
  EXPECT_FLOAT_EQ(t.Order, 0.250973403f);
  EXPECT_FLOAT_EQ(t.ContrastHi, 0.543834746f);
  EXPECT_FLOAT_EQ(t.ContrastLo, 0.101507656f);
  EXPECT_EQ(t.StrawLength, 7.04877615f);
  EXPECT_FALSE(t.Look3D);
  EXPECT_FALSE(t.HalfShift);
  EXPECT_FALSE(t.Solids);
  EXPECT_EQ(t.SkinnyHi, 4.91950417f);
  EXPECT_EQ(t.SkinnyLo, 3.96428776f);
  EXPECT_EQ(t.ContrastPow, 2.55041838f);
  EXPECT_EQ(t.ShapeSize, 0.862615764f);
  EXPECT_EQ(t.FlatSize, 0.915695608f);
  EXPECT_EQ(t.BumpOut, 0.798967063f);
}

TEST(RandomiseTexture, LightingOnlyOrTextureOffKeepsTheShape) {
  for (bool lightingOnly : {true, false}) {
    // Texturing switched off stops the draw as early as lightingOnly does.
    TextureSettings start;
    start.Texture = lightingOnly;
    const Draw d = DrawOnce(lightingOnly, start);
    const TextureSettings& t = d.texture;
    EXPECT_EQ(d.enhance, 0);
    EXPECT_EQ(t.NumLights, 2);
    ExpectSeed142Lighting(t);
    const TextureSettings defaults;
    EXPECT_EQ(t.Shape, defaults.Shape);
    EXPECT_EQ(t.Order, defaults.Order);
    EXPECT_EQ(t.ContrastLo, defaults.ContrastLo);
    EXPECT_EQ(t.ContrastHi, defaults.ContrastHi);
    EXPECT_EQ(t.StrawLength, defaults.StrawLength);
    EXPECT_EQ(t.ShapeSize, defaults.ShapeSize);
    EXPECT_EQ(t.BumpOut, defaults.BumpOut);
  }
}

TEST(RandomiseTexture, NoTextureStrengthGivesNoContrast) {
  TextureSettings start;
  start.ContrastMax = 0.0f;
  const TextureSettings t = DrawOnce(false, start).texture;
  EXPECT_EQ(t.ContrastLo, 0.0f);
  EXPECT_EQ(t.ContrastHi, 0.0f);
  // The contrast draws are still taken: later values match the seed's.
  EXPECT_EQ(t.ShapeSize, 0.923412859f);
  EXPECT_EQ(t.BumpOut, 0.949651539f);
}

TEST(RandomiseTexture, ShapesStayWithinTheirRules) {
  SharedRandom random;
  random.Seed(7);
  ShortRandom::Seed(99);
  TextureSettings t;
  int enhance = 0;
  bool seen[14] = {};
  for (int i = 0; i < 2000; ++i) {
    RandomiseTexture(false, TextureDrawInputs{3, 900}, random, t, enhance);
    ASSERT_GE(t.Shape, 1);
    ASSERT_LE(t.Shape, 13);
    ASSERT_NE(t.Shape, 7);  // light as tone is kept from a strong texture
    ASSERT_NE(t.Shape, 9);  // branching straws only for the z^2 map
    if (t.Shape == 10 || t.Shape == 12) {
      ASSERT_FALSE(t.HalfShift);
    }
    if (t.Shape != 2 && t.Shape != 3 && t.Shape != 4) {
      ASSERT_FALSE(t.Solids);
    }
    ASSERT_GE(t.ShapeSize, 0.05f);
    ASSERT_LE(t.ShapeSize, 1.0f);
    ASSERT_GE(t.BumpOut, 0.05f);
    ASSERT_LE(t.BumpOut, 1.0f);
    ASSERT_GE(t.Shadow, 0.1f);
    ASSERT_LE(t.Shadow, 1.0f);
    ASSERT_GE(t.LightX, -4.5);
    ASSERT_LE(t.LightX, 4.5);
    seen[t.Shape] = true;
  }
  for (int shape : {1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13}) EXPECT_TRUE(seen[shape]) << shape;
}

}  // namespace
