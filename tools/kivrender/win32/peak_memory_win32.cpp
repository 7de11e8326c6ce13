/*
 * Asks Windows for this process's peak working set and CPU time; both read 0.0 when the query
 * fails.
 */
#include <windows.h>
#include <psapi.h>

#include "bench_figures.h"

double PeakMemoryMegabytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
  return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

double ProcessCpuMilliseconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
  auto ms = [](const FILETIME& t) {
    // The high half is widened before the shift, which would otherwise exceed its 32 bits.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return static_cast<double>(ticks) / 10000.0;  // 100-nanosecond units
  };
  // Both times are summed over the threads, so the result can exceed the elapsed time.
  return ms(kernel) + ms(user);
}
