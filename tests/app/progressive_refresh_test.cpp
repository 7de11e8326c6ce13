/*
 * Checks the two-step repaint cycle and the choice of its period. RefreshTick changes the state
 * passed in and returns what to do, so consecutive calls on one RefreshState alternate between
 * armed and due.
 */
#include "app/progressive_refresh.h"

#include <gtest/gtest.h>

TEST(RefreshTick, RepaintsOnEverySecondTick) {
  RefreshState s;
  s.phase = kRefreshArmed;
  int repaints = 0;
  // Starting armed, tick 0 just moves to due; ticks 1, 3, 5, 7 and 9 paint, which makes 5.
  for (int tick = 0; tick < 10; ++tick) {
    if (RefreshTick(s, true, false, false).recolourAndPaint) ++repaints;
  }
  EXPECT_EQ(repaints, 5);
}

TEST(RefreshTick, States) {
  struct Case {
    int phase;
    bool planes, minimised, dissolve;
    int phaseAfter;
    bool paint, enable;
  };
  // A blocked tick keeps the phase, so the refresh resumes later without being armed again. A
  // dissolve suppresses the paint but not the return to armed.
  const Case cases[] = {
      {kRefreshOff, true, false, false, kRefreshOff, false, false},
      {kRefreshArmed, true, false, false, kRefreshDue, false, false},
      {kRefreshArmed, true, true, false, kRefreshArmed, false, false},  // minimised stays armed
      {kRefreshArmed, false, false, false, kRefreshArmed, false, false},
      {kRefreshDue, true, false, false, kRefreshArmed, true, true},
      {kRefreshDue, true, false, true, kRefreshArmed, false, true},  // the dissolve paints
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " planes " << c.planes
                                    << " minimised " << c.minimised << " dissolve " << c.dissolve);
    RefreshState s;
    s.phase = c.phase;
    const RefreshTickResult r = RefreshTick(s, c.planes, c.minimised, c.dissolve);
    EXPECT_EQ(s.phase, c.phaseAfter);
    EXPECT_EQ(r.recolourAndPaint, c.paint);
    EXPECT_EQ(r.enablePainting, c.enable);
  }
}

TEST(RefreshPeriod, StopsOnlyWhenCompleteAndStill) {
  EXPECT_EQ(RefreshPeriod(true, false, false), 0);
  EXPECT_EQ(RefreshPeriod(true, false, true), 0);
  // The second flag outranks the first: 40 results whether or not the first is set.
  EXPECT_EQ(RefreshPeriod(true, true, false), 40);
  EXPECT_EQ(RefreshPeriod(false, true, true), 40);
  EXPECT_EQ(RefreshPeriod(false, false, true), 100);
  EXPECT_EQ(RefreshPeriod(false, false, false), 175);
}
