/*
 * Checks that elapsed time starts small and does not step back over ten thousand immediate
 * successive reads.
 */
#include "app/elapsed_time.h"

#include <gtest/gtest.h>

TEST(ElapsedTime, StartsNearZeroAndNeverDecreases) {
  const auto first = ElapsedTime(1000.0);
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 60'000);
  auto last = ElapsedTime(1e6);
  for (int i = 0; i < 10000; ++i) {
    const auto now = ElapsedTime(1e6);
    ASSERT_GE(now, last);
    last = now;
  }
}
