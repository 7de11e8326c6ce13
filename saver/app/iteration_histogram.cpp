/*
 * Tallies escape counts at random pixels of a view and turns the tally into vertical lines to
 * draw. SampleHistogram refills counts and sets show, and HistogramLines only reads them, so a
 * changed view needs a new sample before the bars match it.
 */
#include "app/iteration_histogram.h"

#include <algorithm>

#include "base/short_random.h"
#include "engine/escape_evaluator.h"
#include "engine/point_evaluation.h"

void SampleHistogram(IterationHistogram& histogram, const FractalLocation& location,
                     double referenceHeight, int width, int height) {
  // Discards the previous tally. With a width or height of zero or less the counters stay zero,
  // and HistogramLines then returns no lines although show is set.
  histogram.counts.assign(IterationHistogram::kCounters, 0);
  histogram.show = true;
  if (width <= 0 || height <= 0) return;
  const EscapeEvaluator evaluator(location.xJulia, location.yJulia);
  const double step = location.Zoom / referenceHeight;
  for (int i = 0; i < IterationHistogram::kSamples; ++i) {
    const int px = ShortRandom::Next() % width;
    const int py = ShortRandom::Next() % height;
    const double x = location.AValue + px * step;
    const double y = location.BValue + py * step;
    const int count = EvaluatePoint(evaluator, x, y, location.Limit, location.Function,
                                    location.Julia, nullptr, nullptr, {}, {});
    ++histogram.counts[static_cast<std::size_t>(
        std::clamp(count, 0, IterationHistogram::kCounters - 1))];
  }
}

std::vector<HistogramLine> HistogramLines(const IterationHistogram& histogram, int limit, int width,
                                          int height) {
  std::vector<HistogramLine> lines;
  if (!histogram.show || histogram.counts.empty() || limit <= 0) return lines;
  const int last = std::min(limit, IterationHistogram::kCounters - 1);
  // The end is one past last, so the limit's own counter takes part in the scaling.
  const std::uint32_t largest =
      *std::max_element(histogram.counts.begin(), histogram.counts.begin() + last + 1);
  if (largest == 0) return lines;
  const double span = width - 10;
  for (int i = 0; i <= last; ++i) {
    const std::uint32_t n = histogram.counts[static_cast<std::size_t>(i)];
    // With height 600 the fullest counter reaches 600 - 300 - 30 = 270 and an empty one 570, one
    // row above the base at 571, so empty counts still leave a stub.
    const int top = height - static_cast<int>(height / 2 * static_cast<double>(n) / largest) - 30;
    lines.push_back({5 + static_cast<int>(span * i / limit), height - 29, top, kHistogramBar});
  }
  // Added after the bars, so drawing in list order puts the marker on top.
  for (int k = 0; k <= last; ++k) {
    if (histogram.counts[static_cast<std::size_t>(k)] == 0) continue;
    lines.push_back(
        {4 + static_cast<int>(span * k / limit), height - 30, height - 60, kHistogramFirst});
    break;
  }
  return lines;
}
