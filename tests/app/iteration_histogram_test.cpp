/*
 * Samples escape counts for one view wholly inside the set and one far outside it, then checks the
 * lines drawn from them. SampleHistogram has to run first, since HistogramLines has nothing to
 * draw from an unsampled histogram.
 */
#include "app/iteration_histogram.h"

#include <gtest/gtest.h>

#include <numeric>

#include "base/short_random.h"

TEST(IterationHistogram, CountsWhereTheViewsPointsEscape) {
  struct Case {
    const char* name;
    double a, b, zoom;
    bool allInside;
  };
  const Case cases[] = {
      {"inside the main cardioid", -0.3, -0.1, 0.2, true},
      {"far outside the set", 30.0, 30.0, 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FractalLocation l;
    l.AValue = c.a;
    l.BValue = c.b;
    l.Zoom = c.zoom;
    l.Limit = 200;
    ShortRandom::Seed(11);
    IterationHistogram h;
    SampleHistogram(h, l, 100.0, 120, 80);
    EXPECT_TRUE(h.show);
    ASSERT_EQ(h.counts.size(), static_cast<std::size_t>(IterationHistogram::kCounters));
    EXPECT_EQ(std::accumulate(h.counts.begin(), h.counts.end(), 0u),
              static_cast<unsigned>(IterationHistogram::kSamples));
    EXPECT_EQ(h.counts[200] == IterationHistogram::kSamples, c.allInside);
    EXPECT_EQ(h.counts[200], c.allInside ? 10000u : 0u);

    const std::vector<HistogramLine> lines = HistogramLines(h, l.Limit, 120, 80);
    // Counts 0 to 200 give 201 bars, and the marker comes last, so back() finds it.
    ASSERT_EQ(lines.size(), 202u);  // a bar per count and the first-count marker
    EXPECT_EQ(lines.front().x, 5);
    // The bars spread over 110 of the 120 columns: count 200 lands at 5 + 110 = 115.
    EXPECT_EQ(lines[200].x, 115);
    const HistogramLine& first = lines.back();
    EXPECT_EQ(first.rgb, kHistogramFirst);
    EXPECT_EQ(first.y0 - first.y1, 30);
    if (c.allInside) {
      // Every sample is at the limit: its bar is the tallest, half the picture.
      EXPECT_EQ(lines[200].y1, 80 - 40 - 30);
      // The first count with samples is 200, and its marker stands one column left of the bar, at
      // 114.
      EXPECT_EQ(first.x, 4 + 110);
    }
  }
}

TEST(IterationHistogram, NothingToDrawBeforeSampling) {
  IterationHistogram h;
  EXPECT_TRUE(HistogramLines(h, 100, 120, 80).empty());
}
