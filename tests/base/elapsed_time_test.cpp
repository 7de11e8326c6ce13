#include "base/elapsed_time.h"

#include <gtest/gtest.h>

#include <chrono>

// Other tests may have started the time line long before this one runs (the
// Windows test binary runs the suites in another order), so nothing here
// depends on being the first call.
TEST(ElapsedTime, NeverDecreasesAndKeepsItsUnits) {
  auto last = ElapsedTime(1e6);
  EXPECT_GE(last, 0);
  for (int i = 0; i < 10000; ++i) {
    const auto now = ElapsedTime(1e6);
    ASSERT_GE(now, last);
    last = now;
  }
  // The same instant in milliseconds and in microseconds.
  const auto micro = ElapsedTime(1e6);
  const auto milli = ElapsedTime(1000.0);
  const auto microAfter = ElapsedTime(1e6);
  EXPECT_GE(milli, micro / 1000);
  EXPECT_LE(milli, microAfter / 1000);
  // It advances as the steady clock does.
  const auto before = ElapsedTime(1e6);
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(5)) {
  }
  const auto after = ElapsedTime(1e6);
  EXPECT_GE(after - before, 4000);
}
