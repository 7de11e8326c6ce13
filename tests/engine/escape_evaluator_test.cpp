#include "engine/escape_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <thread>
#include <vector>

#include "maths/lane_maths.h"

namespace {

TEST(IterateEscape, MandelbrotTwoEscapesAfterTwoIterations) {
  const EscapeEvaluator ev;
  double frac = -1, zre = 0, zim = 0;
  // z: 2, 6, 38; the extra iteration gives 1446.
  EXPECT_EQ(IterateEscape(ev, 2.0, 0.0, 100, 0, false, &frac, &zre, &zim), 2);
  EXPECT_NEAR(frac, 0.71965, 5e-6);
  EXPECT_EQ(zre, 1446.0);
  EXPECT_EQ(zim, 0.0);
  const double expected =
      (std::log(std::log(400.0)) - std::log(std::log(1446.0))) / maths::Log(2.0) + 1.0;
  EXPECT_DOUBLE_EQ(frac, expected);
}

TEST(IterateEscape, MinusTwoNeverEscapes) {
  const EscapeEvaluator ev;
  double frac = -1, zre = 0, zim = 0;
  EXPECT_EQ(IterateEscape(ev, -2.0, 0.0, 1000, 0, false, &frac, &zre, &zim), 1000);
  EXPECT_EQ(frac, 0.0);
  EXPECT_EQ(zre, 2.0);
}

TEST(IterateEscape, LimitZeroMeans256) {
  const EscapeEvaluator ev;
  EXPECT_EQ(IterateEscape(ev, 0.0, 0.0, 0, 0, false), 256);
  EXPECT_EQ(IterateEscape(ev, -0.1, 0.1, 0, 3, false), 256);
}

TEST(IterateEscape, StartOutsideRadiusCountsZeroButSmooths) {
  const EscapeEvaluator ev;
  double frac = 0, zre = 0, zim = 0;
  EXPECT_EQ(IterateEscape(ev, 30.0, 0.0, 50, 0, false, &frac, &zre, &zim), 0);
  EXPECT_EQ(zre, 930.0);  // one extra iteration: 30^2 + 30
  const double expected =
      (std::log(std::log(400.0)) - std::log(std::log(930.0))) / maths::Log(2.0) + 2.0 - 1.0;
  EXPECT_DOUBLE_EQ(frac, expected);
  EXPECT_GT(frac, 0.0);
}

TEST(IterateEscape, EscapeTestIsStrict) {
  // Julia form, c = 0: z0 = (20, 0) has |z|^2 = 400, which has not escaped;
  // one iteration later it has.
  const EscapeEvaluator ev(0.0, 0.0);
  EXPECT_EQ(IterateEscape(ev, 20.0, 0.0, 10, 0, true), 1);
  EXPECT_EQ(IterateEscape(ev, std::nextafter(20.0, 30.0), 0.0, 10, 0, true), 0);
}

TEST(IterateEscape, EscapeOnTheLastIterationCountsAsInside) {
  const EscapeEvaluator ev;
  double frac = -1;
  // (2, 0) escapes with count 2: with a limit of 2 it is inside.
  EXPECT_EQ(IterateEscape(ev, 2.0, 0.0, 2, 0, false, &frac), 2);
  EXPECT_EQ(frac, 0.0);
  EXPECT_EQ(IterateEscape(ev, 2.0, 0.0, 3, 0, false, &frac), 2);
  EXPECT_GT(frac, 0.0);
}

TEST(IterateEscape, CodeOneIsTheNegatedCube) {
  const EscapeEvaluator ev(0.5, 0.0);
  EXPECT_EQ(IterateEscape(ev, 1.0, 0.0, 100, 1, true), 100);
  EXPECT_EQ(IterateEscape(ev, -1.0, 0.0, 100, 1, true), 3);
}

TEST(IterateEscape, CircleTrap) {
  const EscapeEvaluator ev;
  double frac = -1, zre = 0, zim = 0;
  EXPECT_EQ(IterateEscape(ev, 0.1, 0.0, 100, 100, false, &frac, &zre, &zim), 0);
  EXPECT_DOUBLE_EQ(frac, 0.1 / 0.15);
  EXPECT_EQ(zre, 0.1);
  // (-1, 0) goes to 0 at once: trapped after one iteration.
  EXPECT_EQ(IterateEscape(ev, -1.0, 0.0, 100, 100, false, &frac), 1);
  EXPECT_EQ(frac, 0.0);
  // Far away: more than 100 from the centre counts as not trapped.
  EXPECT_EQ(IterateEscape(ev, 150.0, 0.0, 100, 100, false, &frac), 100);
  EXPECT_EQ(frac, 0.0);
  // (0.5, 0) runs off past 100 and is not trapped.
  EXPECT_EQ(IterateEscape(ev, 0.5, 0.0, 100, 100, false, &frac), 100);
}

// Every map is (+/-) z^d + c: check one step against complex arithmetic.
TEST(ApplyEscapeMap, MapsArePowersOfZ) {
  struct Case {
    int code;
    int degree;
    double sign;
  };
  const Case cases[] = {{0, 2, 1}, {1, 3, -1}, {2, 4, 1}, {3, 5, 1},
                        {4, 6, 1}, {5, 7, 1},  {6, 8, 1}, {7, 9, 1}};
  const std::complex<double> z(0.7, -0.45), c(0.12, 0.31);
  for (const Case& k : cases) {
    double x = z.real(), y = z.imag();
    ApplyEscapeMap(k.code, x, y, c.real(), c.imag());
    const std::complex<double> want = k.sign * std::pow(z, k.degree) + c;
    EXPECT_NEAR(x, want.real(), 1e-12) << "code " << k.code;
    EXPECT_NEAR(y, want.imag(), 1e-12) << "code " << k.code;
  }
}

TEST(IterateEscape, FractionIsContinuousAcrossCountSteps) {
  // Along the real axis beyond 1/4 the escape value count + frac falls
  // smoothly; neighbouring samples never jump by a whole step.
  const EscapeEvaluator ev;
  double prev = -1;
  for (int i = 0; i <= 2000; ++i) {
    const double x = 0.3 + i * 0.0005;
    double frac = 0;
    const int count = IterateEscape(ev, x, 0.0, 1000, 0, false, &frac);
    ASSERT_LT(count, 1000);
    // (0, 1] up to the small pull of c on the extra iteration.
    ASSERT_GT(frac, -0.01);
    ASSERT_LE(frac, 1.01);
    const double value = count + frac;
    if (prev >= 0) {
      EXPECT_LT(std::abs(value - prev), 0.5) << x;
    }
    prev = value;
  }
}

TEST(DegreeLogsFor, CachesPerCodeAndTreatsTrapAsDegreeTwo) {
  const EscapeEvaluator ev;
  EXPECT_EQ(ev.degree.load(), nullptr);
  for (int code = 0; code < 8; ++code) {
    const DegreeLogs& logs = DegreeLogsFor(ev, code);
    EXPECT_EQ(logs.code, code);
    EXPECT_EQ(logs.lnDegree, maths::Log(static_cast<double>(code + 2)));
    EXPECT_EQ(logs.ln2OverLnDegree, maths::Log(2.0) / maths::Log(static_cast<double>(code + 2)));
    EXPECT_EQ(ev.degree.load(), &logs);
  }
  EXPECT_EQ(DegreeLogsFor(ev, 100).lnDegree, maths::Log(2.0));
  EXPECT_EQ(DegreeLogsFor(ev, 42).lnDegree, maths::Log(2.0));
}

TEST(DegreeLogsFor, WorkersSwitchingCodesAlwaysSeeMatchingLogs) {
  const EscapeEvaluator ev;
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&ev, t] {
      for (int i = 0; i < 20000; ++i) {
        const int code = (i + t) % 8;
        const DegreeLogs& logs = DegreeLogsFor(ev, code);
        ASSERT_EQ(logs.code, code);
        ASSERT_EQ(logs.lnDegree, maths::Log(static_cast<double>(code + 2)));
      }
    });
  }
  for (auto& th : threads) th.join();
}

}  // namespace
