#pragma once
#include <cstdint>
#include <vector>

#include "engine/fractal_location.h"

// A debugging aid (key '!'): how the escape counts of the view spread below
// its iteration limit, drawn as bars along the bottom of the picture. It
// shows at a glance whether the limit wastes time or cuts detail off.
struct IterationHistogram {
  static constexpr int kCounters = 60000;
  static constexpr int kSamples = 10000;
  std::vector<std::uint32_t> counts;  // kCounters once sampled
  bool show = false;
};

// Counts the escape counts of kSamples random pixels of a width x height
// picture (drawn from ShortRandom; the view's turn is ignored) at the
// location's Limit, function and form; counts above the last counter go to
// it. Sets show.
void SampleHistogram(IterationHistogram& histogram, const FractalLocation& location,
                     double referenceHeight, int width, int height);

// One vertical line of the drawing, in picture pixels (y0 below y1).
struct HistogramLine {
  int x = 0;
  int y0 = 0;
  int y1 = 0;
  std::uint32_t rgb = 0;  // red in the low byte
};
inline constexpr std::uint32_t kHistogramBar = 0x40FFFFu;    // red 255, green 255, blue 64
inline constexpr std::uint32_t kHistogramFirst = 0x282880u;  // red 128, green 40, blue 40

// A bar for every count 0..limit scaled to half the picture's height, and a
// 30-pixel marker at the first count that occurred.
std::vector<HistogramLine> HistogramLines(const IterationHistogram& histogram, int limit, int width,
                                          int height);
