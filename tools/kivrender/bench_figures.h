#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What --bench measures over N renders of one frame.
struct BenchFigures {
  double medianMs = 0.0;
  double minMs = 0.0;
  // The first render, which also allocates the frame's storage; the others
  // reuse it, as the saver's frames do.
  double coldMs = 0.0;
  double megapixelsPerSecond = 0.0;      // picture pixels / median time
  double gigaIterationsPerSecond = 0.0;  // kernel iterations of one frame / median time
  double peakMegabytes = 0.0;
  double medianCpuMs = 0.0;           // processor time of the whole process per frame, all threads
  double medianFirstPictureMs = 0.0;  // to the first coarse picture
  // The bare escape loop over every pixel of the frame at the limit it
  // adapted to, on the same threads: what the frame would cost if nothing
  // but the kernel ran.
  double kernelMs = 0.0;
};

// Median (mean of the middle two for an even count) and minimum of the
// frame times, and the rates derived from the median.
BenchFigures ComputeBenchFigures(std::vector<double> frameMs, std::int64_t pixels,
                                 std::int64_t iterationsPerFrame, double peakMegabytes);

// Median of a list of times (mean of the middle two for an even count).
double MedianOf(std::vector<double> values);

// The table printed by --bench: one row per configuration and the ratio of
// the first to the second (speed-up of the default over forced scalar).
std::string FormatBenchTable(const std::string& firstLabel, const BenchFigures& first,
                             const std::string& secondLabel, const BenchFigures& second);

// Largest resident set of this process so far, in megabytes (platform code).
double PeakMemoryMegabytes();

// Processor time used by this process so far, all threads, user and system,
// in milliseconds (platform code). On a shared machine it shows the work a
// frame takes when wall-clock times mostly measure waiting for a processor.
double ProcessCpuMilliseconds();
