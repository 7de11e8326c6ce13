#include "engine/bilinear_skip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

using Complex = std::complex<double>;

// The orbit of c in double, up to escape or maxIt + 1 entries.
ReferenceOrbit DoubleOrbit(Complex c, int maxIt) {
  ReferenceOrbit orbit;
  Complex z = 0.0;
  for (int k = 0; k <= maxIt; ++k) {
    orbit.re.push_back(z.real());
    orbit.im.push_back(z.imag());
    if (std::norm(z) > kEscapeRadiusSquared) break;
    z = z * z + c;
  }
  return orbit;
}

// Every run is the linear steps d' = 2 Z d + dc it stands for, the runs
// from one index rise in span and stay inside the orbit, and the run from
// index 1 reaches its end: a point just rebased crosses a nucleus
// reference's period in one skip. Orbit lengths odd and even, and one of a
// single step.
TEST(BilinearTable, RunsAreTheLinearStepsTheyReplace) {
  const Complex c(-0.7436438870371589, 0.1318259042053123);
  for (const int maxIt : {3, 4, 97, 128, 1000}) {
    const ReferenceOrbit orbit = DoubleOrbit(c, maxIt);
    const BilinearTable table = BuildBilinearTable(orbit, 1e-30);
    const std::size_t size = orbit.Size();
    ASSERT_EQ(table.first.size(), size + 1) << maxIt;
    const Complex d0(3e-31, -2e-31), dc(1e-31, 4e-31);
    int longestFromOne = 0;
    for (std::size_t m = 0; m < size; ++m) {
      int span = 0;
      for (std::int32_t k = table.first[m]; k < table.first[m + 1]; ++k) {
        const BilinearTable::Step& s = table.steps[static_cast<std::size_t>(k)];
        EXPECT_GT(s.span, span) << maxIt << " " << m;
        span = s.span;
        ASSERT_GE(m, 1u);
        ASSERT_LT(m + static_cast<std::size_t>(s.span), size);
        Complex d = d0;
        for (std::size_t j = m; j < m + static_cast<std::size_t>(s.span); ++j)
          d = 2.0 * Complex(orbit.re[j], orbit.im[j]) * d + dc;
        const Complex run = Complex(s.ar, s.ai) * d0 + Complex(s.br, s.bi) * dc;
        EXPECT_LE(std::abs(run - d), 1e-9 * std::abs(d)) << maxIt << " " << m;
        EXPECT_GE(s.r2, 0.0);
      }
      if (m == 1) longestFromOne = span;
    }
    if (size >= 4) {
      EXPECT_EQ(longestFromOne, static_cast<int>(size) - 2) << maxIt;
    }
  }
}

// A table that does not belong to the orbit offers no skips: the loop then
// steps one by one and counts as the plain loop does.
TEST(BilinearTable, ATableOfAnotherOrbitIsNotRead) {
  const ReferenceOrbit orbit = DoubleOrbit({-0.75, 0.1}, 500);
  const BilinearTable none;
  const BilinearTable other = BuildBilinearTable(DoubleOrbit({-0.75, 0.1}, 50), 1e-9);
  for (const BilinearTable* table : {&none, &other}) {
    const PerturbedPoint p = PerturbLoopSkipping(orbit, *table, 1e-9, 2e-9, 500);
    const PerturbedPoint q = PerturbEscape(orbit, 1e-9, 2e-9, -0.75 + 1e-9, 0.1 + 2e-9, 500);
    EXPECT_EQ(p.count, q.count);
    EXPECT_EQ(p.skipped, 0);
  }
}

}  // namespace
