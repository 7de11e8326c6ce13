/*
 * Checks how a search request becomes a plan, that is a start view and a depth, and how a speed
 * becomes a sleep time. Random plans are tested by seeding the generators and checking ranges, the
 * fixed one by its exact values.
 */
#include "search/search_start.h"

#include <gtest/gtest.h>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "search/search_shared.h"

// The start height is fixed at 2.5 and just the corner varies: y lies within 0.1 of -1.25, which
// would centre the view on the real axis.
TEST(SearchStart, RandomStartBoxForTheOriginalMandelbrot) {
  SharedRandom random;
  SearchRequest q;
  q.random = true;
  q.function = 0;
  const SearchSize square{500, 500, 500};
  for (int seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    random.Seed(seed);
    const SearchPlan plan = PlanSearch(q, square, random);
    EXPECT_GE(plan.view.x, -2.1);
    EXPECT_LT(plan.view.x, -2.0);
    EXPECT_EQ(plan.view.h, 2.5);
    EXPECT_GE(plan.view.y, -1.35);
    EXPECT_LT(plan.view.y, -1.15);
    EXPECT_GE(plan.depth, 1);
  }
}

TEST(SearchStart, StartCornerPerFunctionAndTallFinders) {
  struct Case {
    int function;
    SearchSize size;
    double xLow;
    double h;
  };
  const Case cases[] = {
      {1, {500, 500, 500}, -1.4, 2.5},
      {2, {500, 500, 500}, -1.33, 2.5},
      {7, {500, 500, 500}, -1.33, 2.5},
      {0, {400, 800, 800}, -2.1, 5.0},  // taller than wide: h = height x 2.5 / width
  };
  SharedRandom random;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    // Seeding again for each case keeps its draws independent of the cases before it.
    random.Seed(99);
    SearchRequest q;
    q.random = true;
    q.function = c.function;
    const SearchPlan plan = PlanSearch(q, c.size, random);
    EXPECT_GE(plan.view.x, c.xLow);
    EXPECT_LT(plan.view.x, c.xLow + 0.1);
    EXPECT_EQ(plan.view.h, c.h);
  }
}

TEST(SearchStart, DepthBaseAtBothEndsOfTheRandomBase) {
  // The base falls as the random number rises: a draw near 0 gives 9, one just below 1 gives 3.
  EXPECT_EQ(RandomDepthBase(900, 1e-9), 9);
  EXPECT_EQ(RandomDepthBase(900, 0.99999999953), 3);
}

TEST(SearchStart, NonRandomSearchIsOneStepOfTheVisibleHeight) {
  SharedRandom random;
  SearchRequest q;
  q.random = false;
  q.start = {-0.5, 0.25, 0.3};
  const SearchPlan plan = PlanSearch(q, {1000, 500, 1000}, random);
  EXPECT_EQ(plan.depth, 1);
  EXPECT_EQ(plan.view.x, -0.5);
  EXPECT_EQ(plan.view.y, 0.25);
  EXPECT_DOUBLE_EQ(plan.view.h, 0.15);  // Zoom over ReferenceHeight 1000, 500 pixels shown
}

TEST(SearchStart, RandomDepthAddsShortRandomDraws) {
  // depth = base + rnd % 9 (+ rnd % F): with both generators seeded alike the
  // depth is reproducible and stays within base .. base + 8 + F - 1.
  SharedRandom random;
  SearchRequest q;
  q.random = true;
  q.function = 3;
  q.iterationRange = 900;
  for (int seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE(seed);
    random.Seed(seed);
    ShortRandom::Seed(seed);
    const SearchPlan a = PlanSearch(q, {500, 500, 500}, random);
    // The depth draws on both generators, so both must be rewound for the second plan to match.
    random.Seed(seed);
    ShortRandom::Seed(seed);
    const SearchPlan b = PlanSearch(q, {500, 500, 500}, random);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_GE(a.depth, RandomDepthBase(900, 0.99999999953));
    // For function 3 the last term adds at most 2, so the upper bound is 9 + 8 + 2 = 19 and the
    // lower one is 3.
    EXPECT_LE(a.depth, RandomDepthBase(900, 1e-9) + 8 + 2);
  }
}

TEST(SearchSpeed, SleepUnitFromSpeed) {
  struct Case {
    double speed;
    int ms;
  };
  // Slower speeds sleep longer, but not in inverse proportion: halving 1.0 to 0.5 raises the unit
  // from 5 to 70 ms.
  for (const Case c : {Case{1.0, 5}, Case{0.5, 70}, Case{0.15, 451}, Case{0.1, 588}}) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(SleepUnitFor(c.speed), c.ms);
  }
}
