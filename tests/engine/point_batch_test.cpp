#include "engine/point_batch.h"

#include <gtest/gtest.h>

#include "engine/frame_harness.h"
#include "engine/point_evaluation.h"

// A batch hands each point its own result, whatever the orbits beside it,
// also after it has been cleared and refilled with fewer points.
TEST(PointBatch, EachPointGetsItsOwnResult) {
  FrameHarness h(8, 8, 1);
  h.location.Limit = 3000;
  const FrameView view = h.View();
  const Complex2 step{0.001, 0.0};
  const Complex2 rowStep{0.0, 0.001};
  PointBatch batch;
  for (const int size : {300, 37}) {
    SCOPED_TRACE(size);
    batch.Clear();
    // A line across the seahorse valley: short, long and inside orbits mixed.
    for (int i = 0; i < size; ++i) batch.Add({-0.80 + i * 0.0005, 0.12 + (i % 7) * 0.003});
    ASSERT_EQ(batch.Size(), size);
    batch.Evaluate(view, view.limit, step, rowStep);
    for (int i = 0; i < size; ++i) {
      float frac = 0.0f, shade = 0.0f;
      const Complex2 p = batch.Point(i);
      const int count = EvaluatePoint(*view.evaluator, p.re, p.im, view.limit, 0, false, &frac,
                                      &shade, step, rowStep);
      ASSERT_EQ(batch.Count(i), count) << i;
      EXPECT_EQ(batch.Frac(i), frac) << i;
      EXPECT_EQ(batch.Shade(i), shade) << i;
    }
  }
}
