/*
 * Checks the logarithmic slider mapping in both directions, and the render scale table with its
 * fallback for bad indices.
 */
#include "base/log_slider.h"

#include <gtest/gtest.h>

#include "persist/render_scale.h"

TEST(LogSlider, PositionToValueAndBack) {
  // The value is min x (max / min)^(position / 100), so the midpoint is the geometric mean:
  // sqrt(25 x 500) = 111.803.
  EXPECT_NEAR(LogSlider(50, 25, 500, false), 111.80339887, 1e-8);
  EXPECT_NEAR(LogSlider(0, 25, 500, false), 25.0, 1e-12);
  EXPECT_NEAR(LogSlider(100, 25, 500, false), 500.0, 1e-10);
  EXPECT_NEAR(LogSlider(50, 0.1, 10, false), 1.0, 1e-15);
  EXPECT_NEAR(LogSlider(111.80339887498948, 25, 500, true), 50.0, 1e-12);
  EXPECT_NEAR(LogSlider(10, 0.1, 10, true), 100.0, 1e-12);
  EXPECT_NEAR(LogSlider(0.125, 0.125, 8, true), 0.0, 1e-12);
  for (double x : {0.0, 13.0, 77.5, 100.0}) {
    EXPECT_NEAR(LogSlider(LogSlider(x, 0.125, 8, false), 0.125, 8, true), x, 1e-12);
  }
}

TEST(RenderScale, EightEntriesAndOutOfRangeUsesTheDefault) {
  EXPECT_EQ(RenderScale(0), 1.0);
  EXPECT_EQ(RenderScale(3), 0.666667);
  EXPECT_EQ(RenderScale(6), 0.333333);
  EXPECT_EQ(RenderScale(7), 0.25);
  EXPECT_EQ(RenderScale(8), 1.0);
  EXPECT_EQ(RenderScale(-1), 1.0);
}
