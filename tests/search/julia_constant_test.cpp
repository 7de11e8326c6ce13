#include "search/julia_constant.h"

#include <gtest/gtest.h>

#include "base/shared_random.h"
#include "engine/escape_evaluator.h"

namespace {
int CountAt(double x, double y, int limit) {
  const EscapeEvaluator e;
  const int k = IterateEscape(e, x, y, limit, 0, false);
  return k < limit ? k : limit;
}
}  // namespace

TEST(PickJuliaConstant, PctHundredTakesTheDeepestEscapedOfTwoHundred) {
  const EscapeEvaluator evaluator;
  SharedRandom random;
  random.Seed(31);
  double xj = 9.0, yj = 9.0;
  // A box on the boundary near the seahorse valley.
  ASSERT_TRUE(
      PickJuliaConstant(evaluator, -0.8, 0.05, 0.0, 0.2, 100.0, 1.5, 500, 0, xj, yj, random));
  const int picked = CountAt(xj, yj, 500);
  EXPECT_GT(picked, 0);
  EXPECT_LT(picked, 500);
  // Exactly 400 unit draws were taken (200 points); none of their counts
  // below the limit is higher than the one picked.
  SharedRandom replay;
  replay.Seed(31);
  for (int i = 0; i < 200; ++i) {
    const double a = replay.NextUnit();
    const double b = replay.NextUnit();
    const int k = CountAt(-0.8 + a * 0.2 * 0.6 * 1.5, 0.05 + b * 0.2 * 0.6, 500);
    if (k < 500) {
      EXPECT_LE(k, picked);
    }
  }
  EXPECT_EQ(random.NextUnit(), replay.NextUnit());
}

TEST(PickJuliaConstant, PctTwentyLandsAFifthOfTheWayUp) {
  const EscapeEvaluator evaluator;
  SharedRandom random;
  random.Seed(77);
  double xDeep = 0, yDeep = 0, xFifth = 0, yFifth = 0;
  SharedRandom copy;
  copy.Seed(77);
  ASSERT_TRUE(
      PickJuliaConstant(evaluator, -0.8, 0.05, 0.0, 0.2, 100.0, 1.0, 400, 0, xDeep, yDeep, copy));
  ASSERT_TRUE(PickJuliaConstant(evaluator, -0.8, 0.05, 0.0, 0.2, 20.0, 1.0, 400, 0, xFifth, yFifth,
                                random));
  const int hi = CountAt(xDeep, yDeep, 400);
  const int k = CountAt(xFifth, yFifth, 400);
  // The lowest count of the box is small; with 400 tries a count within a
  // few of the target is always there.
  EXPECT_LT(k, hi);
  EXPECT_NEAR(k, hi / 5.0, hi / 10.0 + 3);
}

TEST(PickJuliaConstant, NothingQualifiesKeepsTheOldConstant) {
  const EscapeEvaluator evaluator;
  SharedRandom random;
  struct Case {
    const char* name;
    double x, y, h;
  };
  const Case cases[] = {{"inside the cardioid", -0.3, -0.1, 0.2},
                        {"far outside: count 0", 30.0, 30.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double xj = 0.25, yj = -0.5;
    EXPECT_FALSE(
        PickJuliaConstant(evaluator, c.x, c.y, 0.0, c.h, 20.0, 1.0, 256, 0, xj, yj, random));
    EXPECT_EQ(xj, 0.25);
    EXPECT_EQ(yj, -0.5);
  }
}
