/*
 * Thin wrappers over the Windows tick count and performance counter.
 */
#include "base/platform_clock.h"

#include <windows.h>

// Milliseconds since boot, wrapping to 0 after about 49.7 days.
std::uint32_t PlatformTickCount() { return GetTickCount(); }

std::int64_t PlatformCounter() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::int64_t PlatformCounterFrequency() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return frequency.QuadPart;
}
