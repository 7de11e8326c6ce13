#include "timer_table.h"

#include <gtest/gtest.h>

TEST(TimerTable, RepeatsUntilKilledAndRestartsWhenSetAgain) {
  TimerTable t;
  EXPECT_EQ(t.MsUntilNext(0), -1);
  t.Set(1, 100, 0);
  t.Set(3, 50, 0);
  EXPECT_EQ(t.MsUntilNext(0), 50);
  EXPECT_FALSE(t.TakeDue(49));
  EXPECT_EQ(t.TakeDue(50), 3);
  EXPECT_FALSE(t.TakeDue(50));  // rescheduled to 100
  // Both due at 100: the lower id first, then the other.
  EXPECT_EQ(t.TakeDue(100), 1);
  EXPECT_EQ(t.TakeDue(100), 3);
  // Late: each fires once, the longest overdue first, then a period after now.
  EXPECT_EQ(t.TakeDue(1000), 3);  // due since 150
  EXPECT_EQ(t.TakeDue(1000), 1);  // due since 200
  EXPECT_FALSE(t.TakeDue(1000));
  EXPECT_EQ(t.MsUntilNext(1000), 50);
  // Setting again restarts with the new period.
  t.Set(1, 10, 1005);
  EXPECT_EQ(t.MsUntilNext(1005), 10);
  EXPECT_TRUE(t.Running(1));
  t.Kill(1);
  EXPECT_FALSE(t.Running(1));
  EXPECT_EQ(t.TakeDue(1050), 3);
  t.Kill(3);
  EXPECT_EQ(t.MsUntilNext(2000), -1);
  // A zero period still waits a millisecond, so a timer cannot starve the loop.
  t.Set(2, 0, 0);
  EXPECT_EQ(t.MsUntilNext(0), 1);
}
