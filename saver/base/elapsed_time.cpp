/*
 * Converts counter ticks since the first call into the caller's units.
 */
#include "base/elapsed_time.h"

#include "base/platform_clock.h"

namespace {
std::int64_t gFrequency = 0;
std::int64_t gBase = 0;
}  // namespace

std::int64_t ElapsedTime(double unitsPerSecond) {
  if (gBase == 0 || gFrequency == 0) {
    gFrequency = PlatformCounterFrequency();
    gBase = PlatformCounter();
  }
  const std::int64_t now = PlatformCounter();
  // At 1,000,000,000 ticks a second, 2,500,000 ticks and 1000 units give 2.
  return static_cast<std::int64_t>(static_cast<double>(now - gBase) * unitsPerSecond /
                                   static_cast<double>(gFrequency));
}
