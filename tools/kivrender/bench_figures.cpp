/*
 * Turns the frame times of a benchmark run into summary figures and prints two sets of them as a
 * table with a ratio row. ComputeBenchFigures derives the rates from the median, so one slow
 * render hardly moves them. It leaves the kernel, CPU and first-picture times at 0 for its caller
 * to fill in before FormatBenchTable reads them.
 */
#include "bench_figures.h"

#include <algorithm>
#include <cstdio>

BenchFigures ComputeBenchFigures(std::vector<double> frameMs, std::int64_t pixels,
                                 std::int64_t iterationsPerFrame, double peakMegabytes) {
  BenchFigures f;
  f.peakMegabytes = peakMegabytes;
  if (frameMs.empty()) return f;
  f.medianMs = MedianOf(frameMs);
  f.minMs = *std::min_element(frameMs.begin(), frameMs.end());
  // MedianOf sorts its own copy, so frameMs is still in render order here and its front is the
  // first render.
  f.coldMs = frameMs.front();
  // A zero median leaves both rates at 0 instead of dividing by it. For example, 2,000,000 pixels
  // in 50 ms give 2 / 0.05 = 40 megapixels per second.
  if (f.medianMs > 0.0) {
    f.megapixelsPerSecond = static_cast<double>(pixels) / 1e6 / (f.medianMs / 1000.0);
    f.gigaIterationsPerSecond =
        static_cast<double>(iterationsPerFrame) / 1e9 / (f.medianMs / 1000.0);
  }
  return f;
}

double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // Sorted 1, 2, 3, 4 has n = 4 and gives (2 + 3) / 2 = 2.5.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

namespace {

std::string Row(const std::string& label, const BenchFigures& f) {
  char line[240];
  std::snprintf(line, sizeof line,
                "%-22s %10.1f %10.1f %10.1f %10.1f %10.1f %10.2f %10.3f %10.1f %10.1f\n",
                label.c_str(), f.medianMs, f.minMs, f.coldMs, f.medianFirstPictureMs, f.kernelMs,
                f.megapixelsPerSecond, f.gigaIterationsPerSecond, f.peakMegabytes, f.medianCpuMs);
  return line;
}

// A zero divisor, such as a figure that was not measured, prints as 0.00.
double Ratio(double a, double b) { return b > 0.0 ? a / b : 0.0; }

}  // namespace

std::string FormatBenchTable(const std::string& firstLabel, const BenchFigures& first,
                             const std::string& secondLabel, const BenchFigures& second) {
  std::string table;
  char line[240];
  std::snprintf(line, sizeof line, "%-22s %10s %10s %10s %10s %10s %10s %10s %10s %10s\n", "",
                "median ms", "min ms", "cold ms", "first ms", "kernel ms", "Mpixel/s", "Giter/s",
                "peak MB", "cpu ms");
  table += line;
  table += Row(firstLabel, first);
  table += Row(secondLabel, second);
  // Times are divided second by first and rates first by second, so above 1 favours the first row
  // throughout: 100 ms against 400 ms prints 4.00. Peak memory gets no ratio.
  std::snprintf(line, sizeof line,
                "%-22s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %10s %10.2f\n", "ratio",
                Ratio(second.medianMs, first.medianMs), Ratio(second.minMs, first.minMs),
                Ratio(second.coldMs, first.coldMs),
                Ratio(second.medianFirstPictureMs, first.medianFirstPictureMs),
                Ratio(second.kernelMs, first.kernelMs),
                Ratio(first.megapixelsPerSecond, second.megapixelsPerSecond),
                Ratio(first.gigaIterationsPerSecond, second.gigaIterationsPerSecond), "",
                Ratio(second.medianCpuMs, first.medianCpuMs));
  table += line;
  return table;
}
