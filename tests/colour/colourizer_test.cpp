/*
 * Checks how planes of counts, fractions, shading and coverage become pixels, on small hand-filled
 * pictures. A test sets cells in a ColourScene, calls one of the colouring functions and reads
 * frameImage back; where an index table replaces the palette colours, the pixel itself tells which
 * table entry a cell landed on. Calls leave state behind in the display, such as the measured
 * range, the refinement state and the dissolve weight, so their order within a test matters. Cells
 * are set by plane row, counted from the top, while images are stored from the bottom: memory row
 * = height - 1 - plane row.
 */
#include "colour/colourizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "base/elapsed_time.h"
#include "base/shared_random.h"
#include "colour/background_shade.h"
#include "colour/job_runner.h"
#include "colour_scene.h"

namespace {

// Nominal table length. Entry 0 is the background and counted cells land on 1 to kL - 1, so a
// range is stretched over 65534 steps, the number in the formulas below. The tables built here
// hold 156 entries more than this.
constexpr int kL = 65536;

// Colours every row of the frame with the index table, no range measurement.
void ColourWithTable(ColourScene& s, const std::vector<std::uint32_t>& table) {
  // The two null pointers stand where a caller may name its own range variables; with null the
  // range kept in the display applies. The default request asks for no recompute, so a stored
  // range is left as it is.
  ColourRows(s.display, s.display.frameImage, ColourRequest{}, -1, -1, true, nullptr, nullptr,
             table.data());
}

// With limit 128 the scale runs from 1 to 128, a span of 127. Count 127 with fraction 1.0 has the
// value 128 and so reaches the last entry, 127 * 65534 / 127 + 1 = 65535.
TEST(Colourizer, RangeWithoutAutoStretchSpansTheWholeLimit) {
  ColourScene s(4, 4);
  s.display.limit = 128;
  s.Set(0, 0, 1, kStateExact, 0.0f);
  s.Set(1, 0, 127, kStateExact, 1.0f);
  s.Set(2, 0, 64, kStateExact, 0.0f);
  s.display.rangeLow = 5;
  s.display.rangeHigh = 9;  // stored, but AutoStretch is off
  const auto table = IndexTable(kL);
  ColourWithTable(s, table);
  EXPECT_EQ(IndexOf(s.Pixel(0, 0)), 1);
  EXPECT_EQ(IndexOf(s.Pixel(1, 0)), kL - 1);
  // 63 steps of about 516.016 plus 1 give about 32509.99, which truncates to 32509. The value lies
  // close to a whole number, so rounding up instead of truncating would show as 32510.
  const float pos = (64.0f - 1.0f) * (1.0f / (127.0f / 65534.0f)) + 1.0f;
  EXPECT_EQ(IndexOf(s.Pixel(2, 0)), static_cast<int>(pos));
}

// The eight counts run 50, 54, 58, 62, 67, 71, 75, 80. The low end is stored as the lowest count
// less 2, and the high end as the highest count plus two thirds of the way on to the limit: 80 +
// 613 = 693.
TEST(Colourizer, AutoStretchMeasuresTheCountsPresent) {
  ColourScene s(8, 4);
  s.colour.AutoStretch = true;
  s.display.limit = 1000;
  for (int x = 0; x < 8; ++x) s.Set(x, 1, 50 + 30 * x / 7, kStateExact);
  s.Set(0, 2, 0, kStateExact);        // inside: not the lowest count
  s.Set(1, 2, 5, kStateNotComputed);  // not computed: ignored
  // A recompute request measures the range even if one is stored. It also discards a completed
  // refinement, which is why the refine state is set to complete before the call and expected to
  // be not started after it.
  ColourRequest measure;
  measure.recompute = true;
  const auto table = IndexTable(kL);
  s.display.refine.state = kRefineComplete;
  ColourRows(s.display, s.display.frameImage, measure, -1, -1, true, nullptr, nullptr,
             table.data());
  EXPECT_EQ(s.display.rangeLow, 48);
  EXPECT_EQ(s.display.rangeHigh, 80 + 920 * 2 / 3);  // 693
  EXPECT_EQ(s.display.refine.state, kRefineNotStarted);
  // lo = 47, range = 647.
  const float pos = (50.0f - 47.0f) * (1.0f / (647.0f / 65534.0f)) + 1.0f;
  // 3 * 65534 / 647 + 1 is about 304.87, so the lowest count present shows entry 304 and not entry
  // 1: the margin below the lowest count keeps it off the very start of the table.
  EXPECT_EQ(IndexOf(s.Pixel(0, 1)), static_cast<int>(pos));

  // Named range variables are used and updated; the display's stay.
  int low = 0;
  int high = 0;
  // Replaces the cell that held the lowest count, 50. The new measurement gives 20 - 2 = 18, which
  // must go to the caller's variable, while the display keeps the 48 of the first call.
  s.Set(0, 1, 20, kStateExact);
  ColourRows(s.display, s.display.frameImage, measure, -1, -1, true, &low, &high, table.data());
  EXPECT_EQ(low, 18);
  EXPECT_EQ(s.display.rangeLow, 48);
}

// Two ways to be background: a cell that is not computed, whatever its count, and a computed cell
// with count 0, whatever its state or coverage. Each cell also gets a fraction and a shading value
// that would change a normal cell, with texture and light switched on, so a path that tests for
// background too late shows up here.
TEST(Colourizer, BackgroundCellsIgnoreTheirOtherPlanes) {
  ColourScene s(4, 4);
  s.colour.BackShading = 0.25f;
  s.texture.Texture = true;
  s.texture.Light3D = true;
  s.Set(0, 3, 40, kStateNotComputed, 0.7f, 5000.3f, 0);
  s.Set(1, 3, 0, kStateExact, 0.7f, 5000.3f, 0);
  s.Set(2, 3, 0, kStateFinal, 0.7f, 5000.3f, 255);
  const auto table = IndexTable(kL);
  ColourWithTable(s, table);
  const std::uint32_t bg = BackgroundShade(0, 0, 4, 0.25f);  // memory row 0 = plane row 3
  EXPECT_EQ(s.Pixel(0, 3), bg);
  EXPECT_EQ(s.Pixel(1, 3), bg);
  EXPECT_EQ(s.Pixel(2, 3), bg);
  // A quarter of the way from black to white is 63.75, truncated to 0x3F in each channel.
  EXPECT_EQ(bg, 0x3F3F3Fu);
}

// The three points fit (1 - f) * 1.25: 0.2 gives 1.0, 0.6 gives 0.5 and 1.0 gives 0. Added to
// count 10 they make 11, 10.5 and 10, and truncation takes the middle one to entry 10.
TEST(Colourizer, EnhanceReversesTheGradientInsideEveryBand) {
  ColourScene s(4, 1);
  s.colour.Enhance = 1;
  // The span is limit - 1 = 65534, equal to the number of table steps, so the scale factor is 1
  // and the position equals count plus fraction. Later tests use the same limit to choose table
  // entries directly.
  s.display.limit = 65535;  // one palette entry per count
  s.Set(0, 0, 10, kStateExact, 0.2f);
  s.Set(1, 0, 10, kStateExact, 1.0f);
  s.Set(2, 0, 10, kStateExact, 0.6f);
  const auto table = IndexTable(kL);
  ColourWithTable(s, table);
  EXPECT_EQ(IndexOf(s.Pixel(0, 0)), 11);  // 0.2 -> 1.0
  EXPECT_EQ(IndexOf(s.Pixel(1, 0)), 10);  // 1.0 -> 0.0
  EXPECT_EQ(IndexOf(s.Pixel(2, 0)), 10);  // 0.6 -> 0.5
}

TEST(Colourizer, CoverageBlendsTowardTheBackground) {
  struct Case {
    std::uint8_t state;
    std::uint8_t coverage;
    double blackBlending;
    std::uint32_t weight;  // expected blend weight
  };
  // The blend table raises coverage / 255 to the power blackBlending. For coverage 64 and power
  // 0.4 this is about 0.575, or weight 147; with power 1.0 the weight is the coverage itself.
  const Case cases[] = {
      {kStateFinal, 0, 0.4, 0},
      {kStateFinal, 255, 0.4, 255},
      {kStateChecked, 100, 1.0, 100},
      {kStateFinal, 200, 1.0, 200},
      {kStateExact, 0, 1.0, 255},  // exact cells ignore their coverage
      {kStateFinal, 64, 0.4, static_cast<std::uint32_t>(255 * std::pow(64 / 255.0, 0.4) + 0.5)},
  };
  for (const Case& c : cases) {
    ColourScene s(2, 1);
    s.colour.BackShading = 0.0f;
    s.palette.SetBackground(0x204060);
    // The scene's constructor has already built this table from its default setting, so it must be
    // built again for the blending under test.
    BuildBlendTable(s.display.blendTable, c.blackBlending);
    s.display.limit = 65535;
    s.Set(0, 0, 300, c.state, 0.0f, -1.0f, c.coverage);
    // One colour in every entry but the background's makes the result independent of the position
    // on the scale; only the blend weight can change the pixel.
    std::vector<std::uint32_t> table(kL + 156, 0xC08040u);
    table[0] = 0x204060;
    ColourWithTable(s, table);
    const std::uint32_t bg = 0x204060, colour = 0xC08040;
    std::uint32_t expect = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t b = bg >> shift & 255, f = colour >> shift & 255;
      std::uint32_t v;
      // The two ends are cases of their own because the shift divides by 256 while the weights add
      // up to 255: full weight through the formula would turn 255 into 254. In between, weight 100
      // on the low byte gives (96 * 155 + 64 * 100) >> 8 = 83.
      if (c.weight == 255) {
        v = f;
      } else if (c.weight == 0) {
        v = b;
      } else {
        v = (b * (255 - c.weight) + f * c.weight) >> 8;
      }
      expect |= v << shift;
    }
    EXPECT_EQ(s.Pixel(0, 0), expect) << int(c.state) << " " << int(c.coverage);
  }
}

// Shading is strongest in memory row 0 and has faded to nothing in the top row. The direction
// depends on the sum of the three channels: dark backgrounds move toward white, light ones toward
// black, and sums near the middle value 382 toward a grey on a ramp.
TEST(Colourizer, BackgroundShadingRows) {
  struct Case {
    float shading;
    std::uint32_t colour;
    int row;  // memory row, 0 = bottom
    std::uint32_t expect;
  };
  // The ramp target is 255 - ((sum - 382) * 2 + 128). Sum 318 gives 255 and sum 382 gives 127, but
  // sum 446 gives -1, which would wrap to white in a byte if it were not treated as black.
  const Case cases[] = {
      {0.0f, 0x102030, 0, 0x102030},   {0.0f, 0x102030, 99, 0x102030},
      {0.25f, 0x000000, 0, 0x3F3F3F},                                   // a quarter toward white
      {0.25f, 0x000000, 99, 0x000000}, {0.25f, 0xFFFFFF, 0, 0xBFBFBF},  // light backgrounds darken
      {1.0f, 0x807F7F, 0, 0x7F7F7F},                                    // sum 382: toward grey 127
      {1.0f, 0x959594, 0, 0x000000},  // sum 446: black, not the ramp's wrap
      {1.0f, 0x6A6A6A, 0, 0xFFFFFF},  // sum 318
      {1.0f, 0x787878, 0, 0xABABAB},  // sum 360 on the ramp: 255 - (-44 + 128)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BackgroundShade(c.colour, c.row, 100, c.shading), c.expect)
        << std::hex << c.colour << " row " << std::dec << c.row;
  }
  // The 16-bit form works in units of 1/256 of a channel step and has its own ramp centre, 98302
  // instead of 382 * 256 = 97792. The expected red is 65535 - 31748 = 33787, so it is not simply
  // the 8-bit result times 256.
  const Shade16 grey = BackgroundShade16(0x807F7F, 0, 100, 1.0f);
  EXPECT_EQ(grey.r, 65535u - static_cast<std::uint32_t>((382 * 256 - 98302) * 2.0 + 32768.0));
  // Without shading the channels are only scaled by 256. Red is the low byte of the colour, hence
  // 0x30 for r and 0x10 for b.
  const Shade16 none = BackgroundShade16(0x102030, 0, 100, 0.0f);
  EXPECT_EQ(none.r, 0x30u * 256);
  EXPECT_EQ(none.b, 0x10u * 256);
}

// Fine colouring mixes the two entries around the position, in proportion to its fraction, and
// dithers the result down to 8 bits. Position 100.5 lies midway between entries 100 and 101, so
// the channels should come out near 60, 40 and 20.
TEST(Colourizer, FineInterpolatesBetweenNeighbouringEntries) {
  ColourScene s(64, 4);
  s.display.fineColouring = 1;
  s.display.limit = 65535;  // pos = v
  std::vector<std::uint32_t> table(kL + 156, 0);
  table[100] = 0x0A1E32;  // r 50, g 30, b 10
  table[101] = 0x1E3246;  // r 70, g 50, b 30
  // Equal neighbours take interpolation out of the picture: whatever variation row 1 shows comes
  // from the dither alone.
  table[200] = table[201] = 0x283C50;
  for (int x = 0; x < 64; ++x) {
    s.Set(x, 0, 100, kStateExact, 0.5f);
    s.Set(x, 1, 200, kStateExact, 0.5f);
  }
  ColourWithTable(s, table);
  // Halfway: about the mean of the two, within the dither's one step.
  for (int x = 0; x < 64; ++x) {
    const std::uint32_t p = s.Pixel(x, 0);
    EXPECT_NEAR(static_cast<int>(p & 255), 60, 1);
    EXPECT_NEAR(static_cast<int>(p >> 8 & 255), 40, 1);
    EXPECT_NEAR(static_cast<int>(p >> 16 & 255), 20, 1);
  }
  // One colour c comes out as a fine mixture of c - 1 and c.
  int lower = 0;
  int same = 0;
  for (int x = 0; x < 64; ++x) {
    const int r = static_cast<int>(s.Pixel(x, 1) & 255);
    ASSERT_TRUE(r == 0x50 || r == 0x4F) << r;
    (r == 0x50 ? same : lower) += 1;
  }
  // Both values must occur, or there is no dither at all, and the true colour must be the more
  // frequent one, or the row would look darker than the table entry.
  EXPECT_GT(lower, 0);
  EXPECT_GT(same, lower);
}

// No cell is set, so the picture is background throughout. Plane row 1 of 2 is memory row 0, where
// the shading is strongest; red must stay at 255 there instead of running past the 16-bit range
// and starting again near 0.
TEST(Colourizer, FineTopOfScaleDoesNotWrapToBlack) {
  ColourScene s(32, 2);
  s.display.fineColouring = 1;
  s.colour.BackShading = 0.25f;
  s.palette.SetBackground(0x0000FF);  // red 255, dark: shading lifts red above 255 x 256
  const auto table = IndexTable(kL);
  std::vector<std::uint32_t> t = table;
  // Entry 0 of the table is the background, so it has to agree with the palette's background
  // colour.
  t[0] = 0x0000FF;
  ColourWithTable(s, t);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(s.Pixel(x, 1) & 255, 255u) << x;
}

// The shading value carries two numbers: its whole part is the light, on a scale where 10000 is
// full, and its fraction is the tone, which acts as coverage. 5000.0 is half light with tone 0,
// and 10000.5 is full light with tone 0.5.
TEST(Colourizer, LightAndToneFromTheShadingPlane) {
  ColourScene s(2, 1);
  s.texture.Light3D = true;
  s.display.limit = 65535;
  std::vector<std::uint32_t> table(kL + 156, 0xFFFFFF);
  table[0] = 0;
  s.Set(0, 0, 50, kStateExact, 0.0f, 5000.0f);   // light 127, no tone blend (tone 0 -> cov 0)
  s.Set(1, 0, 50, kStateExact, 0.0f, 10000.5f);  // light 255, tone 0.5 -> cov 127
  ColourWithTable(s, table);
  // Tone 0 gives coverage 0: the background.
  EXPECT_EQ(s.Pixel(0, 0), 0u);
  const std::uint32_t lit = 255 * 255 >> 8;      // 254
  // 254 * 127 >> 8 = 126 in each channel. Light is applied first and the blend with the background
  // second, each with its own shift, so one combined product could round differently.
  const std::uint32_t mixed = (lit * 127) >> 8;  // with black
  EXPECT_EQ(s.Pixel(1, 0), mixed | mixed << 8 | mixed << 16);
}

// Every cell has a count of its own, so a pixel fetched from a wrong row or column cannot pass by
// chance.
TEST(Colourizer, RotationPreviewByPi) {
  ColourScene s(9, 7);
  s.display.limit = 65535;
  s.colour.AutoStretch = false;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) s.Set(x, y, 1000 + 10 * y + x, kStateExact);
  }
  const auto table = IndexTable(kL);
  ColourRequest turn;
  turn.angle = std::numbers::pi;
  ColourRows(s.display, s.display.frameImage, turn, -1, -1, true, nullptr, nullptr, table.data());
  // The centre is rounded to a whole pixel, which for odd sizes lies one past the middle index: 5
  // instead of 4 for width 9. The half turn therefore maps x to 10 - x, and columns 0 and 1 and
  // memory rows 0 and 1 have no source.
  const int cx = 5;              // trunc(9 x 0.5 + 0.5)
  const int cy = 4;              // trunc(7 x 0.5 + 0.5)
  for (int y = 0; y < 7; ++y) {  // memory rows
    for (int x = 0; x < 9; ++x) {
      const int sx = 2 * cx - x;
      const int sy = 2 * cy - y;
      const std::uint32_t bgr = s.display.frameImage.Row(y)[x] & 0xFFFFFF;
      // Pixels whose source lies outside the picture take the background, here black; the edge
      // cells are not repeated.
      if (sx < 0 || sx >= 9 || sy < 0 || sy >= 7) {
        EXPECT_EQ(bgr, 0u) << x << "," << y;
        continue;
      }
      // sy is a memory row and counts were set by plane row, hence 6 - sy. Pixel x = 8, y = 6
      // takes sx = 2, sy = 2 and so count 1000 + 40 + 2 = 1042.
      const int count = 1000 + 10 * (6 - sy) + sx;
      // The division and multiplication are done in float before truncation, so the expected index
      // includes their rounding and is not assumed to equal the count.
      const int index = static_cast<int>(static_cast<float>(count - 1) / 65534.0f * 65534.0f) + 1;
      const std::uint32_t pixel = s.PixelOf(s.display.frameImage, x, 6 - y);
      EXPECT_EQ(IndexOf(pixel), index) << x << "," << y;
    }
  }
}

TEST(Colourizer, PreviewsCopyFromTheCachedPicture) {
  ColourScene s(6, 6);
  for (int y = 0; y < 6; ++y) {
    // The low bits hold the row times 16 plus the column, so a pixel names its source. The top
    // byte 0xAB shows that whole 32-bit values are copied, not just the three colour channels.
    for (int x = 0; x < 6; ++x) s.display.cachedImage.Row(y)[x] = 0xAB000000u | (y * 16 + x);
  }
  CacheImage(s.display, true, nullptr);  // freezes the (black) frame picture...
  EXPECT_TRUE(s.display.cacheIsSource);
  for (int y = 0; y < 6; ++y) {  // ...so put the pattern back as the frozen source
    for (int x = 0; x < 6; ++x) s.display.cachedImage.Row(y)[x] = 0xAB000000u | (y * 16 + x);
  }
  ColourRequest zoom;
  zoom.scale = 0.5;
  zoom.zoomX = 0;
  // zoomY counts from the top, so 6 in a picture 6 high is the bottom edge, memory row 0.
  zoom.zoomY = 6;  // from the top: the bottom-left corner stays put
  const auto table = IndexTable(kL);
  ColourRows(s.display, s.display.frameImage, zoom, -1, -1, true, nullptr, nullptr, table.data());
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Half scale, rounded to the nearest source pixel: x = 0 to 5 reads columns 0, 1, 1, 2, 2,
      // 3. Rows follow the same rule because the fixed point is memory row 0.
      const int sx = static_cast<int>(x * 0.5 + 0.5);
      const int sy = static_cast<int>(y * 0.5 + 0.5);
      EXPECT_EQ(s.display.frameImage.Row(y)[x], 0xAB000000u | (sy * 16 + sx)) << x << "," << y;
    }
  }
}

// Without a source request and without an old picture there is nothing to freeze and nothing to
// dissolve from, so the cached pixels must survive the call.
TEST(Colourizer, CacheImageWithoutSourceOnlyClearsTheFlag) {
  ColourScene s(4, 4);
  s.display.cacheIsSource = true;
  s.display.cachedImage.Row(1)[1] = 0x123456;
  CacheImage(s.display, false, nullptr);
  EXPECT_FALSE(s.display.cacheIsSource);
  EXPECT_FALSE(s.display.dissolveOn);
  EXPECT_EQ(s.display.cachedImage.Row(1)[1], 0x123456u);
}

// Old picture white, new picture black: each dissolve frame shows
// 255 x (255 - a) >> 8, which gives away the weight a.
std::vector<int> DissolveFrames(int slideshowState) {
  ColourScene s(4, 4);
  s.display.slideshowState = slideshowState;
  ImageBitmap white;
  white.Resize(4, 4);
  for (auto& p : white.pixels) p = 0xFFFFFF;
  CacheImage(s.display, false, &white);
  EXPECT_TRUE(s.display.dissolveOn);
  EXPECT_EQ(s.display.dissolveAlpha, 0);
  // Moves the start into the past. The initial wait would otherwise put extra frames of the
  // unchanged old picture into the list.
  s.display.nextDissolveTime = 0;  // due now
  std::vector<int> shown;
  // A stored range, so that the frames do not have to measure one on planes without any set cell.
  s.display.rangeHigh = 10;
  s.display.rangeLow = 1;
  // The frame that ends the dissolve is recorded too, because the flag is tested before the call.
  // The list is therefore one longer than the number of blended frames.
  while (s.display.dissolveOn) {
    ColourFrame(s.display, s.display.frameImage, ColourRequest{});
    shown.push_back(static_cast<int>(s.display.frameImage.Row(0)[0] & 255));
  }
  return shown;
}

// Colourings within 150 ms of the dissolve's start show the old picture
// unchanged and do not advance the blend.
TEST(Colourizer, TheFirstDissolveFrameWaits150Ms) {
  ColourScene s(4, 4);
  ImageBitmap white;
  white.Resize(4, 4);
  for (auto& p : white.pixels) p = 0xFFFFFF;
  CacheImage(s.display, false, &white);
  // The wait is 150 ms from a moment before this reading of the clock, so the bound leaves 50 ms
  // for the time between the two.
  EXPECT_GE(s.display.nextDissolveTime, ElapsedTime(1000.0) + 100);
  s.display.rangeHigh = 10;
  s.display.rangeLow = 1;
  for (int frame = 0; frame < 3; ++frame) {
    ColourFrame(s.display, s.display.frameImage, ColourRequest{});
    // Full white is the proof that no blend took place: even a blend with weight 0 would give 255
    // * 255 >> 8 = 254.
    EXPECT_EQ(s.display.frameImage.Row(0)[0] & 0xFFFFFF, 0xFFFFFFu) << frame;
  }
  EXPECT_EQ(s.display.dissolveAlpha, 0);
  EXPECT_TRUE(s.display.dissolveOn);
  s.display.nextDissolveTime = ElapsedTime(1000.0);  // the wait is over
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  // The first step that is due adds 12 to the weight, and 255 * 243 >> 8 = 242 is shown in that
  // same frame.
  EXPECT_EQ(s.display.dissolveAlpha, 12);
  EXPECT_EQ(static_cast<int>(s.display.frameImage.Row(0)[0] & 255), 255 * (255 - 12) >> 8);
}

TEST(Colourizer, DissolveFastAndSlowWeights) {
  // The weight grows by 12 a frame. Frame 21 has 252, and the next step, 264, would pass 255, so
  // frame 22 ends the dissolve.
  const std::vector<int> fast = DissolveFrames(0);
  ASSERT_EQ(fast.size(), 22u);
  for (int k = 0; k < 21; ++k) EXPECT_EQ(fast[k], 255 * (255 - 12 * (k + 1)) >> 8) << k;
  EXPECT_EQ(fast[21], 0);  // the 22nd frame ends it: the new picture alone

  // In slideshow state 1 a counter grows by 4 a frame and the weight is counter^1.5 / 16, slow at
  // first and faster later. Counter 4 gives 0.5, truncated to 0; counter 252 gives 250; counter
  // 256 would give 256, past the top, which ends the dissolve at frame 64.
  const std::vector<int> slow = DissolveFrames(1);
  ASSERT_EQ(slow.size(), 64u);
  for (int k = 0; k < 63; ++k) {
    const int a = static_cast<int>(std::pow(4.0 * (k + 1), 1.5) * 0.0625);
    EXPECT_EQ(slow[k], 255 * (255 - a) >> 8) << k;
  }
  EXPECT_EQ(slow[0], 255 * (255 - 0) >> 8);  // weight 0 at first
  EXPECT_EQ(slow[62], 255 * (255 - 250) >> 8);
}

// Stands in for the real text drawing and leaves the image alone. It keeps the strength of each
// call in order, and copies the text because a string_view does not own its characters.
struct RecordingPainter final : TextPainter {
  void DrawScreenText(ImageBitmap&, int strength, std::u16string_view text) override {
    strengths.push_back(strength);
    last = std::u16string(text);
  }
  std::vector<int> strengths;
  std::u16string last;
};

// The second call suppresses the text. The strengths 99 and 98 without a gap show that a
// suppressed frame neither draws the text nor uses up a step of its fading.
TEST(Colourizer, FrameStepsTheScreenTextUnlessSuppressed) {
  ColourScene s(4, 4);
  RecordingPainter painter;
  s.display.textPainter = &painter;
  SetScreenText(s.display.screenText, u"Saved image to x.jpg");
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  ColourFrame(s.display, s.display.frameImage, ColourRequest{}, true);
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  EXPECT_EQ(painter.strengths, (std::vector<int>{99, 98}));
  EXPECT_EQ(painter.last, u"Saved image to x.jpg");
}

TEST(Colourizer, SuspendedOrWithoutPlanesDrawsNothing) {
  ColourScene s(4, 4);
  s.Set(1, 1, 30, kStateExact);
  // Memory row 2 is plane row 1 in a picture 4 high, so the marker sits on the pixel of the cell
  // just set, and any colouring would overwrite it.
  s.display.frameImage.Row(2)[1] = 0x77;
  s.display.colouringSuspended = true;
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  EXPECT_EQ(s.display.frameImage.Row(2)[1], 0x77u);
  s.display.colouringSuspended = false;
  s.display.planes = nullptr;
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  EXPECT_EQ(s.display.frameImage.Row(2)[1], 0x77u);
}

// The refined image is filled with a colour that the planes do not produce, so one pixel is enough
// to tell which source was shown.
TEST(Colourizer, CompletedRefinementIsShownAsIs) {
  ColourScene s(4, 4);
  s.render.Smoothing = 1;
  s.Set(1, 1, 30, kStateExact);
  s.display.rangeLow = 1;
  s.display.rangeHigh = 100;
  for (auto& p : s.display.refinedImage.pixels) p = 0x00ABCDEF;
  s.display.refine.state = kRefineComplete;
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  EXPECT_EQ(s.display.frameImage.Row(0)[0], 0x00ABCDEFu);
  s.display.userInteracting = true;  // a gesture shows the planes again
  ColourFrame(s.display, s.display.frameImage, ColourRequest{});
  EXPECT_NE(s.display.frameImage.Row(0)[0], 0x00ABCDEFu);
}

// The final colouring's two calls: with smoothing off the planes are coloured
// over a fresh range and refinement starts over; with it on a completed
// refinement stands in, but only while the setting is on.
TEST(Colourizer, FinalColouringWithAndWithoutSmoothing) {
  // The setting and the argument of the call are separate conditions: the refined picture is shown
  // only when both are on.
  struct Case {
    const char* name;
    int setting;
    bool smoothingCall;
    bool refinedShown;
  };
  for (const Case c : {Case{"setting on, smoothing off", 1, false, false},
                       Case{"setting on, smoothing on", 1, true, true},
                       Case{"setting off, smoothing on", 0, true, false}}) {
    SCOPED_TRACE(c.name);
    ColourScene s(4, 4);
    s.render.Smoothing = c.setting;
    for (int x = 0; x < 4; ++x) s.Set(x, 1, 30 + x, kStateExact);
    s.display.rangeLow = 1;
    s.display.rangeHigh = 100;
    for (auto& p : s.display.refinedImage.pixels) p = 0x00ABCDEF;
    s.display.refine.state = kRefineComplete;
    ColourFinalPicture(s.display, c.smoothingCall);
    EXPECT_EQ(s.display.frameImage.Row(0)[0] == 0x00ABCDEFu, c.refinedShown);
    // The refinement state follows the argument alone. In the third case the refined picture is
    // not shown, yet its completed state is kept.
    EXPECT_EQ(s.display.refine.state == kRefineComplete, c.smoothingCall);
  }
}

// Colours the same planes through the pool's strips and on one thread.
TEST(Colourizer, ParallelStripsMatchOneThread) {
  // The first colouring has no pool and measures the range. The second reuses that stored range in
  // three strips, so the two pictures can differ only through the division into strips.
  for (int fine = 0; fine <= 1; ++fine) {
    ColourScene s(37, 23);
    s.display.fineColouring = fine;
    s.colour.AutoStretch = true;
    SharedRandom random;
    random.Seed(9);
    for (int y = 0; y < 23; ++y) {
      for (int x = 0; x < 37; ++x) {
        // The two random draws are arguments of one call, so C++ leaves their order open. That
        // does no harm here, because both colourings use the same filled scene.
        s.Set(x, y, 20 + static_cast<std::uint32_t>(random.NextUnit() * 200), kStateExact,
              static_cast<float>(random.NextUnit()));
      }
    }
    ColourRequest measure;
    measure.recompute = true;
    ColourFrame(s.display, s.display.frameImage, measure);
    const std::vector<std::uint32_t> serial = s.display.frameImage.pixels;
    ThreadJobRunner pool(3);
    s.display.colourPool = &pool;
    s.display.stripCount = 3;
    ColourFrame(s.display, s.display.frameImage, ColourRequest{});
    if (fine == 0) {
      EXPECT_EQ(s.display.frameImage.pixels, serial);
    } else {
      // The dither restarts in every strip; each channel stays within one step.
      for (std::size_t i = 0; i < serial.size(); ++i) {
        for (int sh = 0; sh < 24; sh += 8) {
          EXPECT_NEAR(static_cast<int>(s.display.frameImage.pixels[i] >> sh & 255),
                      static_cast<int>(serial[i] >> sh & 255), 1);
        }
      }
    }
  }
}

// The fine path in strips gives, pixel for pixel, what one call over all
// rows gives: the dithering error that strip k carries in is what the rows
// above it carried out, and a range measured over the strips is the range of
// the whole picture.
TEST(Colourizer, FineStripsMatchOneCallOverAllRows) {
  struct Case {
    const char* name;
    int threads;
    int height;
    bool measure;  // no stored range: the call measures it
    bool smoothing, texture, light, enhance, dissolve;
    float backShading;
  };
  // The cases vary strip count, range source and colouring options together. 23 rows do not divide
  // evenly by 2, 3, 4 or 7, and the last case has more threads than rows, so not every thread can
  // get a row.
  const Case cases[] = {
      {"two strips, plain", 2, 23, true, false, false, false, false, false, 0.0f},
      {"three strips, smoothing", 3, 23, true, true, false, false, false, false, 0.3f},
      {"texture and light, stored range", 4, 23, false, true, true, true, false, false, 0.0f},
      {"enhance, seven strips", 7, 23, true, true, false, false, true, false, -0.4f},
      {"dissolving", 3, 23, false, true, true, false, false, true, 0.2f},
      {"more threads than rows", 9, 5, true, true, true, true, false, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds the same picture afresh each time by seeding the generator alike. Separate scenes are
    // needed because colouring changes the display, for example its range. A new random value must
    // be drawn in every scene alike, or the pictures no longer match.
    const auto scene = [&c] {
      auto s = std::make_unique<ColourScene>(37, c.height);
      s->display.fineColouring = 1;
      s->colour.AutoStretch = true;
      s->colour.BackShading = c.backShading;
      s->render.NewSmoothing = c.smoothing ? 1 : 0;
      s->texture.Texture = c.texture;
      s->texture.Light3D = c.light;
      s->colour.Enhance = c.enhance ? 1 : 0;
      s->palette.SetBackground(0x3080C0);
      SharedRandom random;
      random.Seed(17);
      const std::uint8_t states[] = {kStateExact, kStateFinal, kStateNotComputed,
                                     kStateCoarseEstimate};
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < 37; ++x) {
          // One statement per draw fixes the order in which the values are taken; drawn inside the
          // argument list of Set, the order would be left to the compiler.
          const auto count = static_cast<std::uint32_t>(random.NextUnit() * 300);
          // The mask keeps the index within the four states even if rounding took the product to
          // 4.
          const std::uint8_t state = states[static_cast<int>(random.NextUnit() * 4) & 3];
          const float frac = static_cast<float>(random.NextUnit());
          const float shade = static_cast<float>(random.NextUnit() * 20000.0 - 1.0);
          const auto coverage = static_cast<std::uint8_t>(random.NextUnit() * 256);
          s->Set(x, y, count, state, frac, shade, coverage);
        }
      }
      if (!c.measure) {
        // Counts go up to 299, so this range leaves some cells below its low end and some above
        // its high end.
        s->display.rangeLow = 5;
        s->display.rangeHigh = 240;
      }
      if (c.dissolve) {
        for (std::size_t i = 0; i < s->display.cachedImage.pixels.size(); ++i) {
          // The odd multiplier gives every pixel a different 32-bit value, so blending with the
          // wrong row or column of the old picture shows up.
          s->display.cachedImage.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
        }
        s->display.dissolveOn = true;
        s->display.dissolveAlpha = 40;
      }
      return s;
    };
    const auto one = scene();
    ColourRows(one->display, one->display.frameImage, ColourRequest{}, -1, -1, true);
    const auto strips = scene();
    ThreadJobRunner runner(c.threads);
    FineScratch scratch;
    // Exact equality is required here, unlike in the pool test before it: the error carried over a
    // strip's edge has to be the one that a single pass would carry.
    ColourFineRowsInStrips(strips->display, strips->display.frameImage, runner, scratch);
    EXPECT_EQ(strips->display.frameImage.pixels, one->display.frameImage.pixels);
    EXPECT_EQ(strips->display.rangeLow, one->display.rangeLow);
    EXPECT_EQ(strips->display.rangeHigh, one->display.rangeHigh);
    EXPECT_EQ(strips->display.dissolveAlpha, one->display.dissolveAlpha);
    // Again into the same scratch, as the next frame colours.
    ColourFineRowsInStrips(strips->display, strips->display.frameImage, runner, scratch);
    // Both displays are now in the state their first colouring left, including a measured range,
    // so this pass also checks that nothing left over in the scratch reaches the next picture.
    ColourRows(one->display, one->display.frameImage, ColourRequest{}, -1, -1, true);
    EXPECT_EQ(strips->display.frameImage.pixels, one->display.frameImage.pixels);
    // A picture being saved is coloured so on the colouring pool.
    const auto saved = scene();
    saved->display.colourPool = &runner;
    saved->display.stripCount = c.threads;
    ColourPictureForSaving(saved->display);
    // A fresh scene, because the earlier ones have been coloured twice and their range or dissolve
    // state may have moved on.
    const auto reference = scene();
    ColourRows(reference->display, reference->display.frameImage, ColourRequest{}, -1, -1, true);
    EXPECT_EQ(saved->display.frameImage.pixels, reference->display.frameImage.pixels);
  }
}

// A high end of 0 means that no range is stored, so the next colouring measures it again; a
// refinement that was running has to start over as well, since it belongs to the old range.
TEST(Colourizer, ProgressiveRestart) {
  ColourScene s(4, 4);
  s.display.rangeHigh = 50;
  s.display.refine.state = kRefineRunning;
  RestartProgressiveColouring(s.display);
  EXPECT_EQ(s.display.rangeHigh, 0);
  EXPECT_EQ(s.display.refine.state, kRefineNotStarted);
}

}  // namespace
