/*
 * Reads system-wide idle, kernel and user times as 64-bit counts of 100 ns; kernel includes idle,
 * and failure leaves the output untouched.
 */
#include <windows.h>

#include "app/system_cpu_times.h"

namespace {
std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
}  // namespace

bool ReadSystemCpuTimes(SystemCpuTimes& times) {
  FILETIME idle, kernel, user;
  if (!GetSystemTimes(&idle, &kernel, &user)) return false;
  times.idle = Ticks(idle);
  times.kernel = Ticks(kernel);
  times.user = Ticks(user);
  return true;
}
