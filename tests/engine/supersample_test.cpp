#include "engine/supersample.h"

#include <gtest/gtest.h>

#include "engine/frame_harness.h"
#include "engine/point_evaluation.h"

TEST(SupersamplePixel, LevelOneIsTheSampleItself) {
  FrameHarness h(10, 10, 1);
  // Lit and textured, but without straws: a stretched fraction above 1 would
  // move into the averaged count.
  h.texture.StrawLength = 0.0f;
  h.renderer->ResetFrame();
  const FrameView view = h.View();
  PointBatch scratch;
  const Complex2 point{0.3, 0.6};  // escapes after a few iterations
  std::uint8_t coverage = 0;
  float frac = 0.0f, shade = 0.0f;
  const int count = SupersamplePixel(view, scratch, 1, point, view.steps.column, view.steps.row,
                                     &coverage, &frac, &shade);
  const SubSampleSteps sub = SupersampleSteps(1, view.steps.column, view.steps.row);
  float directFrac = 0.0f, directShade = 0.0f;
  const int direct = EvaluatePoint(*view.evaluator, point.re, point.im, view.limit, 0, false,
                                   &directFrac, &directShade, sub.column, sub.row);
  ASSERT_LT(direct, view.limit);
  EXPECT_EQ(coverage, 255);
  EXPECT_EQ(count, direct);
  EXPECT_NEAR(frac, directFrac, 1e-6);  // count + frac pass through a float sum
  // Light level and tone are the sample's own: no extra light for one sample.
  EXPECT_FLOAT_EQ(shade, directShade);
}

TEST(SupersamplePixel, AllInsideLevelTwo) {
  FrameHarness h(10, 10, 1);
  const FrameView view = h.View();
  PointBatch scratch;
  std::uint8_t coverage = 99;
  float frac = 1.0f, shade = 1.0f;
  const int count = SupersamplePixel(view, scratch, 2, {-0.1, 0.05}, view.steps.column,
                                     view.steps.row, &coverage, &frac, &shade);
  EXPECT_EQ(coverage, 0);
  EXPECT_EQ(count, view.limit);
  EXPECT_EQ(frac, 0.0f);
  EXPECT_EQ(shade, 0.0f);  // avgL -1 raised by the whole gap to the brightest (0)
}

TEST(SupersamplePixel, WidenedGridKeepsTheCentreOfThePlainGrid) {
  // The plain grid (spacing step / n from the pixel's point) is centred
  // (n - 1) / 2n of a step past the point; the widened grid must be too.
  const Complex2 col{0.01, 0.002};
  const Complex2 row{-0.002, 0.01};
  const Complex2 p{0.25, -0.5};
  for (const int n : {1, 2, 3, 5, 8, 13}) {
    SCOPED_TRACE(n);
    PointBatch batch;
    AddSupersampleGrid(batch, n, p, col, row);
    ASSERT_EQ(batch.Size(), n * n);
    double re = 0.0, im = 0.0;
    for (int i = 0; i < batch.Size(); ++i) {
      re += batch.Point(i).re;
      im += batch.Point(i).im;
    }
    const double k = (n - 1) / (2.0 * n);
    EXPECT_NEAR(re / (n * n), p.re + k * (col.re + row.re), 1e-12);
    EXPECT_NEAR(im / (n * n), p.im + k * (col.im + row.im), 1e-12);
    // Levels 1 and 2 start at the point itself.
    if (n <= 2) {
      EXPECT_EQ(batch.Point(0).re, p.re);
      EXPECT_EQ(batch.Point(0).im, p.im);
    }
    // The widened grid spans spread times the plain grid.
    const double spread = (n - 2) / 24.0 + 1.0;
    const Complex2 last = batch.Point(n - 1);
    EXPECT_NEAR(last.re - batch.Point(0).re, (n - 1) * col.re / n * spread, 1e-12);
  }
}
