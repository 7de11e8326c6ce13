#include "colour/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/hls_colour.h"
#include "colour/job_runner.h"

namespace {

constexpr double kPi = std::numbers::pi;

// A packed colour keeps red in its lowest byte: 0xde90fa is red 250, green 144, blue 222.
int Red(std::uint32_t c) { return static_cast<int>(c & 255); }
int Green(std::uint32_t c) { return static_cast<int>(c >> 8 & 255); }
int Blue(std::uint32_t c) { return static_cast<int>(c >> 16 & 255); }

// Gives the wave position of table entry i. With gamma 2, entry 16384 is a quarter of the way, its
// root is one half, and the position is 32768.
double Warp(const Palette& p, int i) {
  return p.length * std::pow(static_cast<double>(i) / p.length, 1 / p.Gamma);
}

// A flat palette: every channel's wave stands still at phase `phase`.
Palette StillPalette(double phase) {
  Palette p;
  // With theta 0 the cosine sees only the phase, so the position handed to PaletteColour does not
  // matter.
  p.ThetaR = p.ThetaG = p.ThetaB = 0.0;
  p.ColorR = p.ColorG = p.ColorB = phase;
  return p;
}

TEST(Palette, ConstructionValues) {
  Palette p;
  EXPECT_EQ(p.length, 65536);
  // The table runs 156 entries past the palette length, so its last index is 65691.
  EXPECT_EQ(p.table.size(), 65536u + 156u);
  EXPECT_EQ(p.fadeStep, 0u);
  EXPECT_EQ(p.fadeSteps, 12u);
  EXPECT_EQ(p.SplitAt, 0);
  EXPECT_EQ(p.SplitSkip, 0.0);
  EXPECT_EQ(p.ThetaR, -0.00014747102708054274);
  EXPECT_EQ(p.ColorG, 3.9269908169872414);
  EXPECT_EQ(p.MainOffset, 1967.0);
  EXPECT_EQ(p.Gamma, 1.66);
  EXPECT_EQ(p.DoHLS, 0);
  EXPECT_TRUE(p.dirty);
  EXPECT_FALSE(p.fadeHold);
}

// Contrast 1 and brightness 0.5 give levels 0..255 exactly: neither
// compression applies and a level is w^pow x 255, truncated.
TEST(Palette, FullRangeLevelsAreExact) {
  Palette p;
  p.ColorPowR = 1.0;
  p.ColorPowG = 0.7;
  p.ColorPowB = 2.3;
  p.BuildTable(0.0, 1.0);
  EXPECT_FALSE(p.dirty);
  EXPECT_EQ(p.table[0], p.Background);
  // The samples take in the first entry after the background, entries past the palette length and
  // the very last entry.
  for (int i : {1, 2, 100, 4097, 30000, 65535, 65536, 65691}) {
    const double x = Warp(p, i);
    auto level = [x](double theta, double colour, double power) {
      // The main offset starts at 1967 but has no term here: it does not move the colours. The
      // channel offsets do, and they start at 0.
      const double w = (std::cos(theta * x + colour) + 1) * 0.5;
      return static_cast<int>(std::pow(w, power) * 255);
    };
    const std::uint32_t c = p.table[static_cast<std::size_t>(i)];
    EXPECT_EQ(Red(c), level(p.ThetaR, p.ColorR, 1.0)) << i;
    EXPECT_EQ(Green(c), level(p.ThetaG, p.ColorG, 0.7)) << i;
    EXPECT_EQ(Blue(c), level(p.ThetaB, p.ColorB, 2.3)) << i;
  }
}

// A high bound of 300 squeezes levels above the knee 232.5 into 232.5..255
// and spills half of any excess over 255 into the other two channels.
TEST(Palette, HighlightCompression) {
  struct Case {
    double phaseR;  // red wave value (cos(phase) + 1) / 2
    double expectR;
    double spill;  // added to green and blue
  };
  // The low bound moves to 45 as well, so a wave value w gives the level 45 + 255w. The acos terms
  // below invert this to reach the levels 250 and 200; level 250 then compresses to about 243.96.
  const double brightness = 0.5 + 45.0 / 256;  // high = 255 + 45
  const Case cases[] = {
      {0.0, 255.0, 22.5},  // level 300 maps to 255, excess 45
      {std::acos(2 * (250.0 - 45) / 255 - 1), std::sqrt((250 - 232.5) / 67.5) * 22.5 + 232.5, 0.0},
      {std::acos(2 * (200.0 - 45) / 255 - 1), 200.0, 0.0},  // below the knee: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "red phase " << c.phaseR);
    Palette p = StillPalette(kPi / 2);  // green and blue at 127.5
    p.ColorR = c.phaseR;
    p.BrightnessR = brightness;
    const ChannelLevels l = p.PaletteColour(1000.0, 0.0, 1.0);
    // Only the part above 255 spills. Level 250 lies above the knee and is compressed, yet leaves
    // green and blue alone.
    EXPECT_NEAR(l.r, c.expectR, 1e-9);
    EXPECT_NEAR(l.g, 127.5 + c.spill, 1e-9);
    EXPECT_NEAR(l.b, 127.5 + c.spill, 1e-9);
  }
}

TEST(Palette, ShadowCompressionLiftsNegativeLevels) {
  Palette p = StillPalette(kPi);     // every wave at 0
  p.BrightnessR = 0.5 - 40.0 / 256;  // low = -40, high = 215
  const ChannelLevels l = p.PaletteColour(0.0, 0.0, 1.0);
  // knee = min(107.5, 20) = 20; level -40 lands at 20 - sqrt(60 / 60) x 20.
  EXPECT_NEAR(l.r, 0.0, 1e-9);
  // Green and blue have waves at 0 too, so the spill takes them below the range. PaletteColour
  // returns such levels unclamped; the cut to 0 comes with packing.
  EXPECT_NEAR(l.g, -20.0, 1e-9);  // half of the old -40 spills over
  EXPECT_NEAR(l.b, -20.0, 1e-9);
  p.BuildTable(0.0, 1.0);
  EXPECT_EQ(p.table[5] & 0xFFFFFF, 0u);  // clamped at 0
}

TEST(Palette, SplitSeam) {
  Palette p;
  p.SetSplit(0.1, 2);
  // 0.1 x 65536 = 6553.6 is rounded to 6554, and a skip of 2 means two whole palette lengths.
  EXPECT_EQ(p.SplitAt, 6554);
  EXPECT_EQ(p.SplitSkip, 131072.0);
  EXPECT_TRUE(p.dirty);
  p.BuildTable(0.0, 1.0);
  // Up to 16 entries before the split, 6554 - 16 = 6538, the colours come entirely from the
  // skipped position.
  for (int i : {1, 3000, 6538}) {
    EXPECT_EQ(p.table[static_cast<std::size_t>(i)],
              PackLevels(p.PaletteColour(Warp(p, i) + 131072, 0.0, 1.0)))
        << i;
  }
  for (int i = 6539; i <= 6553; ++i) {
    const double x = Warp(p, i);
    const ChannelLevels a = p.PaletteColour(x, 0.0, 1.0);
    const ChannelLevels b = p.PaletteColour(x + 131072, 0.0, 1.0);
    // The weight of the skipped colour falls from 15/16 at 6539 to 1/16 at 6553. It would be 1 at
    // 6538 and 0 at 6554, so the blend meets both sides without a step.
    const double w = (6554.0 - i) / 16;
    const ChannelLevels mix{(1 - w) * a.r + w * b.r, (1 - w) * a.g + w * b.g,
                            (1 - w) * a.b + w * b.b};
    // The mix is made from unclamped levels and packed once; blending packed colours would
    // truncate twice.
    EXPECT_EQ(p.table[static_cast<std::size_t>(i)], PackLevels(mix)) << i;
  }
  for (int i : {6554, 6555, 40000}) {
    EXPECT_EQ(p.table[static_cast<std::size_t>(i)],
              PackLevels(p.PaletteColour(Warp(p, i), 0.0, 1.0)));
  }
  // A negative skip keeps the old one.
  p.SetSplit(0.2, -1);
  EXPECT_EQ(p.SplitAt, 13107);
  EXPECT_EQ(p.SplitSkip, 131072.0);
}

TEST(Palette, SplitPosition) {
  struct Case {
    int splitAt;
    double gamma;
    double expect;
  };
  const Case cases[] = {
      {6554, 2.0, std::sqrt(6554.0 / 65536)},
      {0, 2.0, 0.0},
      {-5, 1.0, 0.0},
      {65536, 0.5, 1.0},
      {70000, 1.0, 1.0},
  };
  // The position is (SplitAt / 65536)^(1 / Gamma), the inverse of the 65536 x position^Gamma used
  // when the split is dragged. 6554 at gamma 2 gives about 0.316, and split values outside the
  // palette end at 0 or 1.
  for (const Case& c : cases) {
    Palette p;
    p.SplitAt = c.splitAt;
    p.Gamma = c.gamma;
    EXPECT_DOUBLE_EQ(p.SplitPosition(), c.expect) << c.splitAt;
  }
}

TEST(Palette, EditClamps) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to plain function pointers, so a row can carry its own edit
    // and the field to read back.
    void (*edit)(Palette&);
    double (*read)(const Palette&);
    double expect;
  };
  const Case cases[] = {
      {"hues up", [](Palette& p) { p.ScaleHues(1000); },
       [](const Palette& p) { return p.ColorPowR; }, 50.0},
      {"hues all", [](Palette& p) { p.ScaleHues(1000); },
       [](const Palette& p) { return p.ColorPowAll; }, 50.0},
      {"hues down", [](Palette& p) { p.ScaleHues(-1000); },
       [](const Palette& p) { return p.ColorPowB; }, 0.05},
      {"hues one step", [](Palette& p) { p.ScaleHues(1); },
       [](const Palette& p) { return p.ColorPowG; }, 1.01},
      {"brightness",
       [](Palette& p) {
         // The adjustments add to the saved levels, not to the current ones, so the levels have to
         // be saved first.
         p.SaveLevels();
         p.AdjustBrightness(2.0);
       },
       [](const Palette& p) { return p.BrightnessG; }, 1.4},
      {"brightness low",
       [](Palette& p) {
         p.SaveLevels();
         p.AdjustBrightness(-2.0);
       },
       [](const Palette& p) { return p.BrightnessR; }, -0.4},
      {"contrast",
       [](Palette& p) {
         p.SaveLevels();
         p.AdjustContrast(-2.0);
       },
       [](const Palette& p) { return p.ContrastB; }, 0.05},
      {"contrast high",
       [](Palette& p) {
         p.SaveLevels();
         p.AdjustContrast(0.5);
       },
       [](const Palette& p) { return p.ContrastR; }, 1.0},
      {"contrast from saved",
       [](Palette& p) {
         p.ContrastG = 0.5;
         p.SaveLevels();
         p.ContrastG = 0.9;
         // 0.5 + 0.1 = 0.6; starting from the current 0.9 would have given 1.0.
         p.AdjustContrast(0.1);
       },
       [](const Palette& p) { return p.ContrastG; }, 0.6},
  };
  for (const Case& c : cases) {
    Palette p;
    // Cleared because a new palette is already dirty, which would hide an edit that forgets to set
    // the flag.
    p.dirty = false;
    c.edit(p);
    EXPECT_NEAR(c.read(p), c.expect, 1e-12) << c.name;
    EXPECT_TRUE(p.dirty) << c.name;
  }
}

TEST(Palette, ShiftStretchGammaHues) {
  Palette p;
  p.MainOffset = 10;
  p.ShiftPalette(4.0);  // all only: the three offsets and the main offset
  EXPECT_EQ(p.OffsetR, 4.0);
  EXPECT_EQ(p.OffsetB, 4.0);
  EXPECT_EQ(p.MainOffset, 14.0);
  // The mean of 1, 2 and 6 is 3, so the main offset goes from 14 to 17. It moves by a mean only
  // when the three channels are given together.
  p.ShiftPalette(std::nullopt, 1.0, 2.0, 6.0);  // the mean moves the main offset
  EXPECT_EQ(p.OffsetG, 6.0);
  EXPECT_EQ(p.MainOffset, 17.0);
  p.ShiftPalette(std::nullopt, 1.0);  // r only: the main offset stays
  EXPECT_EQ(p.OffsetR, 6.0);
  EXPECT_EQ(p.MainOffset, 17.0);

  const double theta = p.ThetaG;
  // Theta is divided by the factor and the offsets are multiplied by it, so theta x offset keeps
  // its value: green goes from 6 to 1.5 while its theta grows fourfold.
  p.StretchPalette(0.25);
  EXPECT_EQ(p.ThetaG, theta / 0.25);
  EXPECT_EQ(p.OffsetG, 1.5);
  EXPECT_EQ(p.MainOffset, 4.25);

  p.dirty = false;
  p.SetGamma(1.66);
  EXPECT_FALSE(p.dirty);  // unchanged gamma: no rebuild
  p.SetGamma(2.0);
  EXPECT_TRUE(p.dirty);
  p.SetHues(3.0);
  EXPECT_EQ(p.ColorPowAll, 3.0);
  EXPECT_EQ(p.ColorPowB, 3.0);
}

TEST(Palette, PreviewShiftMatchesCommittedShift) {
  Palette a;
  a.BuildTable(-1234.0, 1.0);
  Palette b;
  // This also moves the main offset, from 1967 to 733, while the preview leaves it alone; the
  // tables still have to agree.
  b.ShiftPalette(std::nullopt, -1234.0, -1234.0, -1234.0);
  b.BuildTable(0.0, 1.0);
  EXPECT_EQ(a.table, b.table);
}

TEST(Palette, ParallelBuildMatchesSerial) {
  SharedRandom random;
  random.Seed(31);
  Palette serial;
  serial.GeneratePalette(random, 111.8, false);
  serial.SetSplit(0.3, 4);
  // The copy is made before the runner is set, so the first palette still builds on one thread.
  // The runner is a local object held by address and has to live through the build.
  Palette parallel = serial;
  ThreadJobRunner workers(3);
  parallel.buildRunner = &workers;
  serial.BuildTable(7.0, 1.3);
  parallel.BuildTable(7.0, 1.3);
  EXPECT_EQ(serial.table, parallel.table);
}

// Blend of the new table over the old at step k of n, per channel.
std::uint32_t Blend(std::uint32_t fresh, std::uint32_t old, int k, int n) {
  // Single precision is part of the expected result, as the sum is truncated and compared exactly.
  // At step 2 of 32, new 200 and old 100 give 12.5 + 93.75 = 106.25, stored as 106.
  const float t = static_cast<float>(k) / static_cast<float>(n);
  std::uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const float a = static_cast<float>(fresh >> s & 255);
    const float b = static_cast<float>(old >> s & 255);
    out |= static_cast<std::uint32_t>(a * t + b * (1.0f - t)) << s;
  }
  return out;
}

TEST(Palette, FadeShowsStepsTwoToNMinusOneThenTheNewTable) {
  Palette p;
  // Copied, because the returned pointer leads into storage that later calls overwrite.
  const std::vector<std::uint32_t> old(p.DisplayTable(), p.DisplayTable() + p.table.size());
  p.StartFade(true, 32);
  p.ShiftPalette(20000.0);
  const std::uint32_t* shown = nullptr;
  // Starting the fade sets step 1 and a call advances before it blends, so calls 1 to 30 show
  // steps 2 to 31. The next call reaches 32, ends the fade and returns the table itself.
  for (int call = 1; call <= 30; ++call) {
    shown = p.DisplayTable();
    ASSERT_NE(shown, p.table.data()) << call;
    for (std::size_t i : {std::size_t{1}, std::size_t{777}, std::size_t{65000}}) {
      ASSERT_EQ(shown[i], Blend(p.table[i], old[i], call + 1, 32)) << call;
    }
  }
  shown = p.DisplayTable();
  EXPECT_EQ(shown, p.table.data());
  EXPECT_EQ(p.fadeStep, 0u);
}

TEST(Palette, HeldFade) {
  Palette p;
  p.DisplayTable();
  p.HoldFade(true);
  EXPECT_FALSE(p.fadeHold);  // nothing to hold
  p.StartFade(true, 10);
  p.ShiftPalette(5000.0);
  p.DisplayTable();  // step 2
  p.HoldFade(true);
  const std::vector<std::uint32_t> first(p.DisplayTable(), p.DisplayTable() + p.table.size());
  // Twenty calls are more than the ten steps of the fade, so without the hold it would have run
  // out here.
  for (int i = 0; i < 20; ++i) {
    const std::uint32_t* again = p.DisplayTable();
    ASSERT_TRUE(std::equal(first.begin(), first.end(), again));
  }
  EXPECT_EQ(p.fadeStep, 2u);
  // Starting a fade while held ends it: the baked blend stays as the table.
  p.StartFade(true, 10);
  EXPECT_EQ(p.fadeStep, 0u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), p.table.begin()));
  p.HoldFade(false);
  EXPECT_FALSE(p.fadeHold);
}

TEST(Palette, EndingAFadeShowsTheNewColoursAtOnce) {
  Palette p;
  p.DisplayTable();
  p.StartFade(true, 128);
  p.ShiftPalette(5000.0);
  p.DisplayTable();
  p.StartFade(false, 128);  // ends at the new colours, not at step 2
  EXPECT_EQ(p.fadeStep, 0u);
  EXPECT_EQ(p.DisplayTable(), p.table.data());
}

TEST(Palette, HlsToRgb) {
  struct Case {
    float h, l, s;
    float r, g, b;
  };
  // Hue is in degrees, with red at 0, green at 120 and blue at 240; lightness and saturation run
  // from 0 to 1. Saturation 0 gives grey whatever the hue, and lightness 1 gives white.
  const Case cases[] = {
      {0, 0.5f, 0, 0.5f, 0.5f, 0.5f}, {200, 0.5f, 0, 0.5f, 0.5f, 0.5f}, {0, 0.5f, 1, 1, 0, 0},
      {120, 0.5f, 1, 0, 1, 0},        {240, 0.5f, 1, 0, 0, 1},          {60, 0.5f, 1, 1, 1, 0},
      {0, 1.0f, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const RgbUnit rgb = HlsToRgb(c.h, c.l, c.s);
    EXPECT_FLOAT_EQ(rgb.r, c.r) << c.h;
    EXPECT_FLOAT_EQ(rgb.g, c.g) << c.h;
    EXPECT_FLOAT_EQ(rgb.b, c.b) << c.h;
  }
}

// Hues far outside a turn come from levels no palette draws, but a stored
// one must still build, and the reduction must agree with turning by 360.
TEST(Palette, HlsHuesOfAnySizeReduceInConstantTime) {
  struct Case {
    float h, same;
  };
  const Case cases[] = {
      {-1e-7f, 0.0f}, {-300.25f, 59.75f}, {-1000.5f, 79.5f}, {719.5f, 359.5f}, {1e8f, 280.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    const RgbUnit got = HlsToRgb(c.h, 0.5f, 1.0f);
    const RgbUnit want = HlsToRgb(c.same, 0.5f, 1.0f);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
  }
  const float inf = std::numeric_limits<float>::infinity();
  for (float h : {inf, -inf, std::numeric_limits<float>::max()}) {
    const RgbUnit rgb = HlsToRgb(h, 0.5f, 1.0f);
    EXPECT_GE(rgb.r, 0.0f) << h;
    EXPECT_LE(rgb.r, 1.0f) << h;
  }
  for (double contrast : {1e8, 1e300, std::numeric_limits<double>::infinity()}) {
    Palette p;
    p.DoHLS = 1;
    p.ContrastR = contrast;
    p.BuildTable(0.0, 1.0);
    EXPECT_FALSE(p.dirty) << contrast;
  }
}

TEST(Palette, HlsPaletteConvertsLevels) {
  Palette p = StillPalette(0.0);  // every wave at 1
  p.DoHLS = 1;
  p.ContrastG = 0.5;
  p.BrightnessG = 0.375;  // lightness level 127.5 + 32
  p.ContrastB = 0.5;
  p.BrightnessB = 0.25;  // saturation level 127.5
  const ChannelLevels l = p.PaletteColour(0.0, 0.0, 1.0);
  // The red, green and blue levels serve as hue, lightness and saturation. Division by 256 keeps
  // the full level 255 just short of a whole turn, at about 358.6 degrees.
  const float h = static_cast<float>(255.0 * 360) / 256;
  const RgbUnit rgb = HlsToRgb(h, static_cast<float>(159.5 / 256), static_cast<float>(127.5 / 256));
  EXPECT_EQ(l.r, rgb.r * 256.0f);
  EXPECT_EQ(l.g, rgb.g * 256.0f);
  EXPECT_EQ(l.b, rgb.b * 256.0f);
}

// Fixed seeds give fixed palettes: any change in the order of the draws
// shows up here. Reals are compared to within a few units in the last place,
// as the C libraries' powers of the two platforms may differ that much.
TEST(PaletteGeneration, KeepMaxWithSeed) {
  SharedRandom random;
  random.Seed(1);
  ShortRandom::Seed(1);
  Palette p;
  p.GeneratePalette(random, 111.80339887498948, true);
  // Keeping the maximum range leaves contrast at 1 and brightness at 0.5, with plain RGB levels.
  EXPECT_EQ(p.DoHLS, 0);
  EXPECT_EQ(p.ContrastR, 1.0);
  EXPECT_EQ(p.ContrastG, 1.0);
  EXPECT_EQ(p.BrightnessB, 0.5);
  EXPECT_DOUBLE_EQ(p.ColorR, 1.2827967160390645);
  EXPECT_DOUBLE_EQ(p.ColorG, 1.9722889057318342);
  EXPECT_DOUBLE_EQ(p.ColorB, 0.74957639100189);
  EXPECT_DOUBLE_EQ(p.MainOffset, 45.480070643036655);
  EXPECT_DOUBLE_EQ(p.OffsetR, -46.205746278859877);
  EXPECT_DOUBLE_EQ(p.OffsetG, -19.520304263208921);
  EXPECT_DOUBLE_EQ(p.OffsetB, -0.59195305235497386);
  EXPECT_DOUBLE_EQ(p.ColorPowR, 1.764569517732979);
  EXPECT_DOUBLE_EQ(p.ColorPowG, 1.6822375597842352);
  EXPECT_DOUBLE_EQ(p.ColorPowB, 1.1572334147564152);
  EXPECT_DOUBLE_EQ(p.ThetaR, 0.00011795473363097206);
  EXPECT_DOUBLE_EQ(p.ThetaG, -0.00012175972503842277);
  EXPECT_DOUBLE_EQ(p.ThetaB, -0.0003752672775598264);
  EXPECT_EQ(p.Gamma, 1.66);  // untouched
  EXPECT_TRUE(p.dirty);
}

// The same keep-max palette, derived step by step from a second generator.
TEST(PaletteGeneration, KeepMaxDrawOrder) {
  SharedRandom random;
  random.Seed(77);
  ShortRandom::Seed(77);
  Palette p;
  // The overall exponent scales the drawn ones, so a value other than 1 shows that it is applied.
  p.ColorPowAll = 1.5;
  p.GeneratePalette(random, 200.0, true);

  SharedRandom r;
  r.Seed(77);
  ShortRandom::Seed(77);
  const double band = 200.0 * 15;
  const double frac = 0.15;
  // Braces evaluate their items from left to right, so red is sure to get the first draw.
  const double colours[3] = {r.NextUnit() * 2 * kPi, r.NextUnit() * 2 * kPi,
                             r.NextUnit() * 2 * kPi};
  // The value is not used, but leaving the draw out would shift every later number from this
  // generator.
  r.NextUnit();
  const double offsets[4] = {r.NextUnit() * 100 - 50, r.NextUnit() * 100 - 50,
                             r.NextUnit() * 100 - 50, r.NextUnit() * 100 - 50};
  double b[3];
  // The eighth power keeps most values close to the band of 3000, with 6000 as the upper end: a
  // draw of 0.5 adds only about 12.
  for (double& v : b) v = band * (std::pow(r.NextUnit(), 8) + 1);
  double v[3];
  for (int c = 0; c < 3; ++c) {
    // At the band's lower end of 3000, the speed comes from about 2550 values starting near 450,
    // so it runs from roughly 4.5 to 30. The minimum of 1 keeps the remainder below from dividing
    // by zero.
    const int n = std::max(1, static_cast<int>((1 - frac) * b[c]));
    const int draw = ShortRandom::Next();
    v[c] = (draw % n + static_cast<int>(b[c] * frac)) / 100.0;
  }
  // This draw is also thrown away, but it decides which later draws set the signs.
  ShortRandom::Next();
  for (double& x : v) {
    if (ShortRandom::Next() % 2 == 0) x = -x;
  }
  double pw[3];
  // The factor lies between 0.5 and 2, so with an overall exponent of 1.5 the results run from
  // 0.75 to 3.
  for (double& x : pw) x = std::pow(2.0, r.NextUnit() * 2 - 1) * 1.5;

  EXPECT_EQ(p.ColorR, colours[0]);
  EXPECT_EQ(p.ColorB, colours[2]);
  EXPECT_EQ(p.MainOffset, offsets[0]);
  EXPECT_EQ(p.OffsetB, offsets[3]);
  EXPECT_EQ(p.ThetaR, v[0] * (127.0 / 65536) / 512 * 2 * kPi);
  EXPECT_EQ(p.ThetaG, v[1] * (127.0 / 65536) / 512 * 2 * kPi);
  EXPECT_EQ(p.ThetaB, v[2] * (127.0 / 65536) / 512 * 2 * kPi);
  EXPECT_EQ(p.ColorPowG, pw[1]);
  EXPECT_EQ(p.ColorPowAll, 1.5);
  // Equal states show that both sides took the same number of draws, which matching values alone
  // would not.
  EXPECT_EQ(random.GetState(), r.GetState());
}

// Pins the varied palette's extra draws: contrast and brightness per channel
// come from the stream too, after the waves, and the short generator is left
// where the next caller expects it.
TEST(PaletteGeneration, VariedWithSeed) {
  SharedRandom random;
  random.Seed(7);
  ShortRandom::Seed(7);
  Palette p;
  p.GeneratePalette(random, 111.80339887498948, false);
  EXPECT_EQ(p.DoHLS, 0);
  EXPECT_DOUBLE_EQ(p.ContrastR, 0.89728921393738248);
  // Generated contrast may be above 1, although AdjustContrast stops there.
  EXPECT_DOUBLE_EQ(p.ContrastG, 1.0971358687237311);
  EXPECT_DOUBLE_EQ(p.ContrastB, 0.73152251603565543);
  EXPECT_DOUBLE_EQ(p.BrightnessR, 0.48176342240273906);
  EXPECT_DOUBLE_EQ(p.BrightnessG, 0.6220610097946927);
  EXPECT_DOUBLE_EQ(p.BrightnessB, 0.27377434918365573);
  EXPECT_DOUBLE_EQ(p.ColorR, 1.9499131339483591);
  EXPECT_DOUBLE_EQ(p.MainOffset, -30.927689969005826);
  EXPECT_DOUBLE_EQ(p.OffsetB, -6.0347483786538234);
  EXPECT_DOUBLE_EQ(p.ColorPowB, 0.58578104059448821);
  EXPECT_DOUBLE_EQ(p.ThetaR, 0.00029655151781818984);
  EXPECT_DOUBLE_EQ(p.ThetaG, -0.00013911999833491663);
  EXPECT_DOUBLE_EQ(p.ThetaB, -0.00027443500526238255);
  EXPECT_EQ(ShortRandom::Next(), 28409);
}

// Pins the seed at which the short generator turns a varied palette to HLS
// levels, and the bound that keeps an HLS palette's lightness at most 1.
TEST(PaletteGeneration, HlsWithSeed) {
  SharedRandom random;
  random.Seed(19);
  ShortRandom::Seed(19);
  Palette p;
  p.GeneratePalette(random, 111.80339887498948, false);
  EXPECT_EQ(p.DoHLS, 1);
  EXPECT_DOUBLE_EQ(p.ContrastR, 1.2349470927830792);
  EXPECT_DOUBLE_EQ(p.ContrastG, 0.97638207154470502);
  EXPECT_DOUBLE_EQ(p.BrightnessG, 0.51562295669461899);
  EXPECT_DOUBLE_EQ(p.BrightnessB, 0.40880581313217668);
  EXPECT_DOUBLE_EQ(p.ColorG, 1.0142654669777618);
  EXPECT_DOUBLE_EQ(p.OffsetG, -38.25277309002621);
  EXPECT_DOUBLE_EQ(p.ColorPowR, 1.2250055256590946);
  EXPECT_DOUBLE_EQ(p.ThetaR, -5.2080819889481614e-05);
  EXPECT_DOUBLE_EQ(p.ThetaB, 0.00013816875048305397);
  // Lightness never above 1: the green high bound stays at most 256.
  EXPECT_LE(p.ContrastG * 255 + (p.BrightnessG - p.ContrastG / 2) * 256, 256.0 + 1e-9);
}

}  // namespace
