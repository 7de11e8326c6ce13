/*
 * Reads this process's usage through getrusage: peak resident memory, which does not fall between
 * calls, and user plus system time over its threads. A failed call gives 0.
 */
#include <sys/resource.h>

#include "bench_figures.h"

double PeakMemoryMegabytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes
}

double ProcessCpuMilliseconds() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}
