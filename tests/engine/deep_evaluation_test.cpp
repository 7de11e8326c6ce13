// The kernels of a deep view: points are offsets from the deep centre and
// every entry point of the renderer (the batch, the one-point loop, the
// shaded batch) perturbs them, with the whole-frame path's results.
#include "engine/deep_evaluation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/deep_reference.h"
#include "engine/escape_batch.h"
#include "engine/escaped_shade.h"
#include "engine/kernel_mode.h"
#include "engine/point_evaluation.h"

namespace {

struct ModeGuard {
  ~ModeGuard() { SetKernelMode(KernelMode::Auto); }
};

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A reference in double (the kernels do not care how it was made), with
// the centre itself as the reference.
DeepReference DoubleReference(double cr, double ci, int maxIt) {
  DeepReference deep;
  ReferenceOrbit& orbit = deep.orbit;
  orbit.re = {0.0};
  orbit.im = {0.0};
  double zr = cr, zi = ci;
  for (;;) {
    orbit.re.push_back(zr);
    orbit.im.push_back(zi);
    if (zr * zr + zi * zi > kEscapeRadiusSquared ||
        orbit.Size() >= static_cast<std::size_t>(maxIt) + 1) {
      break;
    }
    const double t = zr * zr - zi * zi + cr;
    zi = 2.0 * zr * zi + ci;
    zr = t;
  }
  deep.centreRe = cr;
  deep.centreIm = ci;
  deep.limit = maxIt;
  return deep;
}

// Counts and fractions of the batch, the one-point loop and the shaded
// batch all equal the perturbation loop finished as the plain kernel
// finishes it (extra iteration at the point itself, then the fraction), in
// every kernel mode. The centres: one whose offsets near 0 would pass the
// cardioid test were it taken (it must not be: they are not points of the
// plane), the tip at i, and one near a minibrot.
TEST(DeepEvaluation, EveryPathGivesThePerturbationLoopsResults) {
  struct Case {
    double cr, ci, step;
    int maxIt;
  };
  const Case cases[] = {
      {0.4, 0.3, 1e-6, 500},
      {0.0, 1.0, 1e-9, 300},
      {-0.7436438870371589, 0.1318259042053123, 3e-14, 4000},
  };
  ModeGuard guard;
  for (const Case& c : cases) {
    const DeepReference deep = DoubleReference(c.cr, c.ci, c.maxIt);
    EscapeEvaluator evaluator;
    evaluator.deep = &deep;
    const DegreeLogs logs = DegreeLogsFor(evaluator, 0);
    std::vector<double> xs, ys;
    for (int y = -4; y < 5; ++y) {
      for (int x = -11; x < 12; ++x) {
        xs.push_back(x * c.step);
        ys.push_back(y * c.step * 0.7);
      }
    }
    const int n = static_cast<int>(xs.size());
    std::vector<int> wantCounts(n);
    std::vector<double> wantFracs(n);
    int escaped = 0;
    for (int k = 0; k < n; ++k) {
      wantCounts[k] = PerturbEscapeFraction(deep.orbit, xs[k], ys[k], c.cr + xs[k], c.ci + ys[k],
                                            c.maxIt, logs, &wantFracs[k]);
      escaped += wantCounts[k] < c.maxIt;
    }
    EXPECT_GT(escaped, n / 2) << c.cr;
    for (const KernelMode mode : {KernelMode::Scalar, KernelMode::Avx2, KernelMode::Avx512}) {
      SetKernelMode(mode);
      std::vector<int> counts(n);
      std::vector<double> fracs(n), zre(n), zim(n);
      IterateEscapeBatch(evaluator, xs.data(), ys.data(), n, c.maxIt, 0, false, counts.data(),
                         fracs.data(), zre.data(), zim.data());
      std::vector<int> shadedCounts(n);
      std::vector<float> shadedFracs(n), shades(n);
      EvaluatePointBatch(evaluator, xs.data(), ys.data(), n, c.maxIt, 0, false, {c.step, 0.0},
                         {0.0, c.step}, shadedCounts.data(), shadedFracs.data(), shades.data());
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(counts[k], wantCounts[k]) << c.cr << " point " << k;
        EXPECT_TRUE(SameBits(fracs[k], wantFracs[k])) << c.cr << " point " << k;
        EXPECT_EQ(shadedCounts[k], wantCounts[k]);
        EXPECT_EQ(shadedFracs[k], static_cast<float>(wantFracs[k]));
        double frac = 0.0, zr = 0.0, zi = 0.0;
        EXPECT_EQ(IterateEscape(evaluator, xs[k], ys[k], c.maxIt, 0, false, &frac, &zr, &zi),
                  wantCounts[k]);
        EXPECT_TRUE(SameBits(frac, wantFracs[k]) && SameBits(zr, zre[k]) && SameBits(zi, zim[k]));
      }
    }
  }
}

// Only the Mandelbrot form of z^2 + c is perturbed; other maps and the Julia
// form keep the plain kernels (the renderer never draws them deep).
TEST(DeepEvaluation, OnlyTheMandelbrotFormOfZSquaredIsPerturbed) {
  const DeepReference deep = DoubleReference(0.0, 1.0, 100);
  EscapeEvaluator evaluator;
  EXPECT_FALSE(PerturbsPoints(evaluator, 0, false));
  evaluator.deep = &deep;
  EXPECT_TRUE(PerturbsPoints(evaluator, 0, false));
  EXPECT_FALSE(PerturbsPoints(evaluator, 0, true));
  EXPECT_FALSE(PerturbsPoints(evaluator, 3, false));
  EXPECT_FALSE(PerturbsPoints(evaluator, kCircleTrapFunction, false));
}

TEST(DeepReference, CoversTheLimitItWasMadeForOrAnyWhenItEscaped) {
  const DeepReference inside = DoubleReference(-0.1, 0.1, 200);
  EXPECT_TRUE(inside.Covers(200));
  EXPECT_FALSE(inside.Covers(201));
  const DeepReference escaping = DoubleReference(0.4, 0.3, 200);
  EXPECT_TRUE(escaping.Covers(1000000));
  EXPECT_FALSE(DeepReference{}.Covers(10));
}

}  // namespace
