/*
 * Brackets the tick count between two direct GetTickCount readings, and times a short sleep with
 * the counter to confirm it advances at the frequency it reports.
 */
#include "base/platform_clock.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(PlatformClockWin32, TickCountIsGetTickCount) {
  const DWORD before = GetTickCount();
  const std::uint32_t ours = PlatformTickCount();
  const DWORD after = GetTickCount();
  EXPECT_GE(ours, before);
  EXPECT_LE(ours, after);
}

TEST(PlatformClockWin32, CounterRunsAtTheReportedFrequency) {
  const std::int64_t frequency = PlatformCounterFrequency();
  ASSERT_GT(frequency, 0);
  const std::int64_t start = PlatformCounter();
  Sleep(50);
  const double seconds = static_cast<double>(PlatformCounter() - start) / frequency;
  // The lower bound sits under the 50 ms asked for, because Sleep may return slightly early.
  EXPECT_GT(seconds, 0.04);
  EXPECT_LT(seconds, 5.0);
}
