#include "engine/point_batch.h"

#include <gtest/gtest.h>

#include "engine/frame_harness.h"
#include "engine/point_evaluation.h"

TEST(PointBatch, LongestFirstOrderGivesEachPointItsOwnResult) {
  FrameHarness h(8, 8, 1);
  h.location.Limit = 3000;
  const FrameView view = h.View();
  const Complex2 step{0.001, 0.0};
  const Complex2 rowStep{0.0, 0.001};
  PointBatch hinted;
  PointBatch plain;
  // A line across the seahorse valley: short, long and inside orbits mixed,
  // with hints that are deliberately wrong for some points.
  for (int i = 0; i < 300; ++i) {
    const Complex2 p{-0.80 + i * 0.0005, 0.12 + (i % 7) * 0.003};
    hinted.Add(p, (i * 37) % 4000);
    plain.Add(p);
  }
  hinted.Evaluate(view, view.limit, step, rowStep);
  plain.Evaluate(view, view.limit, step, rowStep);
  for (int i = 0; i < 300; ++i) {
    float frac = 0.0f, shade = 0.0f;
    const Complex2 p = plain.Point(i);
    const int count = EvaluatePoint(*view.evaluator, p.re, p.im, view.limit, 0, false, &frac,
                                    &shade, step, rowStep);
    ASSERT_EQ(hinted.Count(i), count) << i;
    ASSERT_EQ(plain.Count(i), count) << i;
    EXPECT_EQ(hinted.Frac(i), frac);
    EXPECT_EQ(hinted.Shade(i), shade);
    EXPECT_EQ(plain.Shade(i), shade);
  }
}
