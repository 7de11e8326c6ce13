/*
 * Both clocks read steady_clock, so setting the system time does not move them; the tick count
 * keeps the low 32 bits of milliseconds.
 */
#include "base/platform_clock.h"

#include <chrono>

std::uint32_t PlatformTickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t PlatformCounter() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t PlatformCounterFrequency() { return 1'000'000'000; }
