/*
 * Checks that a pan moves the pixel planes, the location and the grid origin together, so a kept
 * pixel still stands for the same point of the plane. Cells are filled with recognisable values,
 * panned, and looked up at their new places. Cells uncovered by the move must hold the cleared
 * values.
 */
#include "engine/pan_view.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PanView, ShiftsContentAndGridOrigin) {
  PixelBuffers p;
  p.Resize(100, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 100; ++x) {
      const std::size_t i = p.Index(x, y);
      // 1000 * y + x differs in every cell, so a value taken from a wrong row or column shows up.
      p.iteration[i] = PackCell(static_cast<std::uint32_t>(1000 * y + x), kStateExact);
      p.smoothing[i] = static_cast<float>(x);
      p.shading[i] = static_cast<float>(y);
      p.coverage[i] = static_cast<std::uint8_t>(x);
    }
  }
  FractalLocation location;
  GridOrigin origin;
  origin.gx = 6;
  PanView(location, 100.0, &p, 5, 0, true, 8, origin);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      const std::size_t i = p.Index(x, y);
      EXPECT_EQ(p.iteration[i], 0xFFFFFFFFu);
      EXPECT_EQ(p.coverage[i], 255);
      EXPECT_EQ(p.smoothing[i], 0.0f);
      EXPECT_EQ(p.shading[i], 0.0f);
    }
    for (int x = 5; x < 100; ++x) {
      const std::size_t i = p.Index(x, y);
      EXPECT_EQ(p.iteration[i],
                PackCell(static_cast<std::uint32_t>(1000 * y + x - 5), kStateExact));
      EXPECT_EQ(p.smoothing[i], static_cast<float>(x - 5));
      EXPECT_EQ(p.coverage[i], x - 5);
    }
  }
  EXPECT_EQ(origin.gx, 3);  // (6 + 5) mod 8
  EXPECT_EQ(origin.gy, 0);
  // Content moved right by 5 pixels: the corner moved left by 5 steps.
  EXPECT_DOUBLE_EQ(location.AValue, -2.0 - 5 * 2.3 / 100.0);
  EXPECT_DOUBLE_EQ(location.BValue, -1.15);
}

TEST(PanView, VerticalAndNegativeMovesKeepTheMapping) {
  PixelBuffers p;
  p.Resize(4, 6);
  // The flat index labels each cell, so old column 1 of row 2 holds 2 * 4 + 1 = 9.
  for (int i = 0; i < 24; ++i)
    p.iteration[i] = PackCell(static_cast<std::uint32_t>(i), kStateExact);
  FractalLocation location;
  // With a rotated view a pixel step changes both coordinates, so the mapped points are compared
  // below instead of the corner fields.
  location.Rotate = 0.3;
  const FractalLocation before = location;
  GridOrigin origin;
  PanView(location, 100.0, &p, -1, -2, true, 8, origin);
  // Cell (c, r) shows the old (c + 1, r + 2), and maps to the same point.
  EXPECT_EQ(p.iteration[p.Index(0, 0)],
            PackCell(static_cast<std::uint32_t>(2 * 4 + 1), kStateExact));
  // This cell would need old column 4 of a width of 4, and the next one old row 6 of a height of
  // 6.
  EXPECT_EQ(p.iteration[p.Index(3, 3)], 0xFFFFFFFFu);
  EXPECT_EQ(p.iteration[p.Index(0, 4)], 0xFFFFFFFFu);
  const Complex2 now = PixelToComplex(location, 100.0, 0, 0);
  const Complex2 then = PixelToComplex(before, 100.0, 1, 2);
  EXPECT_NEAR(now.re, then.re, 1e-12);
  EXPECT_NEAR(now.im, then.im, 1e-12);
  // The origin wraps to stay non-negative: -1 mod 8 is 7 and -2 mod 8 is 6.
  EXPECT_EQ(origin.gx, 7);
  EXPECT_EQ(origin.gy, 6);
  // A move of the whole width clears everything; (0, 0) does nothing.
  PanView(location, 100.0, &p, 4, 0, true, 8, origin);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(p.iteration[i], 0xFFFFFFFFu);
  const FractalLocation still = location;
  PanView(location, 100.0, &p, 0, 0, true, 8, origin);
  EXPECT_EQ(location, still);
}
