/*
 * Drives the palette bar's mouse handling through press, move and release, without a window. The
 * press picks a mode from button and modifier keys and stores the start point in the drag state;
 * moves then edit or preview the palette, and the release commits a pending shift or stretch and
 * resets the mode. Since the drag state carries over between calls, most cases here begin with a
 * press.
 */
#include "colour/palette_bar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "colour/colour_settings.h"
#include "colour/palette.h"

namespace {

// With both widths at 400, one pixel of a shift is 65536 / 400 = 163.84 palette entries.
constexpr int kBar = 400;
constexpr int kW = 400;

TEST(PaletteBar, PressChoosesTheMode) {
  struct Case {
    BarButton button;
    bool shift, ctrl;
    int mode;
  };
  const Case cases[] = {
      {BarButton::kLeft, false, false, kDragShift},
      {BarButton::kLeft, true, false, kDragGamma},
      {BarButton::kRight, false, false, kDragStretch},
      {BarButton::kLeft, false, true, kDragHues},
      {BarButton::kRight, true, false, kDragBrightness},
      {BarButton::kRight, false, true, kDragContrast},
      {BarButton::kLeft, true, true, kDragBackgroundPick},
      {BarButton::kRight, true, true, kDragNone},
  };
  for (const Case& c : cases) {
    Palette p;
    ColourSettings s;
    PaletteBarDrag d;
    EXPECT_EQ(PaletteBarPress(d, p, s, c.button, c.shift, c.ctrl, 100, 5, kBar, kW), c.mode);
  }
}

TEST(PaletteBar, SplitMarkerHit) {
  Palette p;
  p.Gamma = 1.0;
  p.SplitAt = 16384;  // a quarter: marker at pixel 100
  EXPECT_EQ(SplitMarkerPixel(p, kW), 100);
  // The hit span is lopsided: five pixels to the left of the marker at 100 and one to the right.
  for (int x : {95, 98, 101}) EXPECT_TRUE(SplitMarkerHit(p, x, kW)) << x;
  for (int x : {94, 102, 300}) EXPECT_FALSE(SplitMarkerHit(p, x, kW)) << x;
  p.SplitAt = 0;
  // Pixel -2 would lie within reach of a marker at 0, but a split of 0 offers nothing to grab.
  EXPECT_FALSE(SplitMarkerHit(p, -2, kW));
  ColourSettings s;
  PaletteBarDrag d;
  p.SplitAt = 16384;
  EXPECT_EQ(PaletteBarPress(d, p, s, BarButton::kLeft, false, false, 99, 5, kBar, kW), kDragSplit);
}

TEST(PaletteBar, StretchReleasedLeftOfTenCommitsAQuarter) {
  Palette p;
  ColourSettings s;
  PaletteBarDrag d;
  const double theta = p.ThetaR;
  PaletteBarPress(d, p, s, BarButton::kRight, false, false, 40, 5, kBar, kW);
  EXPECT_TRUE(PaletteBarMove(d, p, 5, 5, kBar, kW));
  EXPECT_EQ(PaletteBarRelease(d, p, 5, kBar), kDragStretch);
  // The release at 5 counts as 10, so the factor is 10 / 40 = 0.25, and dividing by it makes theta
  // four times as large.
  EXPECT_DOUBLE_EQ(p.ThetaR, theta / 0.25);
  EXPECT_EQ(d.dragStartX, -1);
  EXPECT_EQ(d.dragMode, kDragNone);
  // The press point itself is raised to at least 10.
  PaletteBarPress(d, p, s, BarButton::kRight, false, false, 3, 5, kBar, kW);
  EXPECT_EQ(d.dragStartX, 10);
}

TEST(PaletteBar, GammaDrag) {
  struct Case {
    double start;
    int dx;
    double expect;
  };
  // A drag of one full width to the right halves gamma, and the same to the left doubles it. The
  // last row stops at the limit of 100, where a single doubling of 60 would already give 120.
  const Case cases[] = {{1.6, 400, 0.8}, {1.6, -400, 3.2}, {0.02, 800, 0.01}, {60.0, -800, 100.0}};
  for (const Case& c : cases) {
    Palette p;
    p.Gamma = c.start;
    ColourSettings s;
    PaletteBarDrag d;
    // Starting at 1000 keeps the pointer position positive even for the move of -800.
    PaletteBarPress(d, p, s, BarButton::kLeft, true, false, 1000, 5, kBar, kW);
    PaletteBarMove(d, p, 1000 + c.dx, 5, kBar, kW);
    EXPECT_DOUBLE_EQ(p.Gamma, c.expect) << c.dx;
  }
}

TEST(PaletteBar, LevelDrags) {
  Palette p;
  p.BrightnessR = 0.5;
  p.BrightnessG = 1.2;
  ColourSettings s;
  PaletteBarDrag d;
  PaletteBarPress(d, p, s, BarButton::kRight, true, false, 100, 5, kBar, kW);
  PaletteBarMove(d, p, 250, 5, kBar, kW);
  // 150 pixels add 0.5, one unit per 300 pixels. Green would reach 1.7 and stops at 1.4.
  EXPECT_DOUBLE_EQ(p.BrightnessR, 1.0);
  EXPECT_DOUBLE_EQ(p.BrightnessG, 1.4);  // clamped
  PaletteBarMove(d, p, 100, 5, kBar, kW);
  EXPECT_DOUBLE_EQ(p.BrightnessR, 0.5);  // always from the saved levels
  PaletteBarRelease(d, p, 100, kBar);

  PaletteBarPress(d, p, s, BarButton::kRight, false, true, 100, 5, kBar, kW);
  PaletteBarMove(d, p, 40, 5, kBar, kW);
  // 60 pixels to the left take off 60 / 300 = 0.2.
  EXPECT_DOUBLE_EQ(p.ContrastB, 0.8);
}

TEST(PaletteBar, HuesAccumulate) {
  Palette p;
  ColourSettings s;
  PaletteBarDrag d;
  PaletteBarPress(d, p, s, BarButton::kLeft, false, true, 100, 5, kBar, kW);
  PaletteBarMove(d, p, 90, 6, kBar, kW);
  PaletteBarMove(d, p, 80, 7, kBar, kW);
  // A hue move counts from the previous point, not from the press: 10 pixels twice give 1.01^20,
  // about 1.22. Counting from the press would give 1.01^30.
  EXPECT_NEAR(p.ColorPowR, std::pow(1.01, 10) * std::pow(1.01, 10), 1e-12);
  EXPECT_EQ(d.dragStartX, 80);
  EXPECT_EQ(d.dragStartY, 7);
}

TEST(PaletteBar, SplitDragAtTheRightEnd) {
  Palette p;
  p.Gamma = 1.6;
  ColourSettings s;
  PaletteBarDrag d;
  d.dragMode = kDragSplit;
  p.SplitSkip = 1234.0;
  // The split lies two pixels right of the pointer, so kW - 2 is the full width. Likewise kW / 2 -
  // 2 below stands for one half, and 0.5^1.6 x 65536 rounds to 21619.
  PaletteBarMove(d, p, kW - 2, 5, kBar, kW);
  EXPECT_EQ(p.SplitAt, 65536);
  EXPECT_EQ(p.SplitSkip, 1234.0);
  EXPECT_FALSE(p.dirty);  // rebuilt for the preview
  PaletteBarMove(d, p, kW / 2 - 2, 5, kBar, kW);
  EXPECT_EQ(p.SplitAt, static_cast<int>(65536 * std::pow(0.5, 1.6) + 0.5));
  PaletteBarMove(d, p, -50, 5, kBar, kW);
  EXPECT_EQ(p.SplitAt, 0);
}

TEST(PaletteBar, ShiftPreviewThenCommit) {
  Palette p;
  ColourSettings s;
  PaletteBarDrag d;
  PaletteBarPress(d, p, s, BarButton::kLeft, false, false, 100, 5, kBar, kW);
  PaletteBarMove(d, p, 150, 5, kBar, kW);
  EXPECT_EQ(p.OffsetR, 0.0);  // the preview only rebuilds the table
  // A copy is needed because DisplayTable rebuilds the table in place after the release.
  const std::vector<std::uint32_t> preview = p.table;
  PaletteBarRelease(d, p, 150, kBar);
  EXPECT_EQ(p.OffsetR, -50.0 * 65536 / kBar);
  EXPECT_EQ(p.OffsetB, -50.0 * 65536 / kBar);
  EXPECT_TRUE(p.dirty);
  p.DisplayTable();
  EXPECT_EQ(p.table, preview);
}

TEST(PaletteBar, BackgroundPick) {
  struct Case {
    int x;
    double gamma;
    int index;
  };
  // Index 0 holds the background itself, so a pick starts at 1. In the middle at gamma 1, the
  // integer division gives 32767, less 1 is 32766; scaled by 65536 / 65535 and truncated it stays
  // 32766, and adding 1 gives 32767.
  const Case cases[] = {
      {0, 1.6, 1},
      {kBar, 1.0, 65535},
      {kBar / 2, 1.0, static_cast<int>(65536 * ((65535 * (kBar / 2) / kBar - 1) / 65535.0)) + 1},
      {kBar / 2, 2.0,
       static_cast<int>(65536 * std::pow((65535 * (kBar / 2) / kBar - 1) / 65535.0, 2.0)) + 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BackgroundPickIndex(c.x, kBar, 65536, c.gamma), c.index) << c.x;

  Palette p;
  p.Gamma = 1.0;
  ColourSettings s;
  PaletteBarDrag d;
  PaletteBarPress(d, p, s, BarButton::kLeft, true, true, 0, 5, kBar, kW);
  EXPECT_EQ(s.Background, p.table[1]);  // the first palette colour
  EXPECT_EQ(p.Background, s.Background);
  EXPECT_EQ(p.table[0], s.Background);
  EXPECT_FLOAT_EQ(s.BackShading, 0.2f);
}

}  // namespace
