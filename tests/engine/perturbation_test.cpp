#include "engine/perturbation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/kernel_mode.h"

namespace {

struct ModeGuard {
  ~ModeGuard() { SetKernelMode(KernelMode::Auto); }
};

// The reference in double: the kernel does not care how its orbit was
// made, and the batch must give the one-point loop's bits whatever it is.
ReferenceOrbit DoubleOrbit(double cr, double ci, int maxIt) {
  ReferenceOrbit orbit;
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
  return orbit;
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A reference inside a minibrot (rebasing near 0 once a period), one that
// escapes early (rebasing at its end) and a nucleus kept for one period
// (rebasing at its end, next to 0, every period), with a batch whose length
// is no multiple of the lane width.
TEST(PerturbBatch, EveryModeGivesTheOnePointLoopsBits) {
  struct Case {
    double cr, ci, step;
    int maxIt;
    int period = 0;  // > 0: the orbit ends there
  };
  const Case cases[] = {
      {-0.7436438870371589, 0.1318259042053123, 3e-14, 4000},
      {0.0, 1.0, 1e-9, 300},
      {0.5, 0.1, 1e-3, 500},
      {-1.7548776662466927, 0.0, 1e-3, 500, 3},
  };
  ModeGuard guard;
  for (const Case& c : cases) {
    const ReferenceOrbit orbit = DoubleOrbit(c.cr, c.ci, c.period > 0 ? c.period : c.maxIt);
    std::vector<double> dr, di;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 23; ++x) {
        dr.push_back((x - 11) * c.step);
        di.push_back((y - 4) * c.step);
      }
    }
    const int n = static_cast<int>(dr.size());
    std::vector<int> wantCount(n);
    std::vector<double> wantRe(n), wantIm(n);
    long long wantRebases = 0;
    for (int k = 0; k < n; ++k) {
      // One point at a time through the scalar loop; its count is the
      // one-point form's.
      SetKernelMode(KernelMode::Scalar);
      PerturbBatchJob one{&orbit,  &dr[k],        &di[k],     1,
                          c.maxIt, &wantCount[k], &wantRe[k], &wantIm[k]};
      PerturbBatch(one);
      wantRebases += one.rebases;
      const PerturbedPoint p =
          PerturbEscape(orbit, dr[k], di[k], c.cr + dr[k], c.ci + di[k], c.maxIt);
      EXPECT_EQ(p.count, wantCount[k]);
    }
    int escaped = 0;
    for (int k = 0; k < n; ++k) escaped += wantCount[k] < c.maxIt;
    EXPECT_GT(escaped, 0) << c.step;
    for (KernelMode mode : {KernelMode::Scalar, KernelMode::Avx2, KernelMode::Avx512}) {
      if (!KernelModeAvailable(mode)) continue;
      SetKernelMode(mode);
      std::vector<int> count(n, -1);
      std::vector<double> re(n, -1.0), im(n, -1.0);
      PerturbBatchJob job{&orbit,  dr.data(),    di.data(), n,
                          c.maxIt, count.data(), re.data(), im.data()};
      PerturbBatch(job);
      EXPECT_EQ(job.rebases, wantRebases) << KernelModeName(mode);
      int bad = 0;
      for (int k = 0; k < n; ++k) {
        if (count[k] != wantCount[k] || !SameBits(re[k], wantRe[k]) || !SameBits(im[k], wantIm[k]))
          ++bad;
      }
      EXPECT_EQ(bad, 0) << KernelModeName(mode) << " at step " << c.step;
    }
  }
}

// The lanes run together only as far as no lane's limit or reference end
// falls: batches of every size up to two full sets of lanes and past, a limit
// of 1 and small ones (runs end at a limit while other lanes go on), an
// early-escaping reference and one of a single period (lanes rebase at its
// end, each at its own step), against the one-point loop.
TEST(PerturbBatch, EveryBatchSizeAndLimitGivesTheOnePointLoopsBits) {
  struct Case {
    double cr, ci, step;
    int maxIt;
    int period;  // the orbit's length
  };
  const Case cases[] = {
      {-0.7436438870371589, 0.1318259042053123, 3e-14, 1, 4000},
      {-0.7436438870371589, 0.1318259042053123, 3e-14, 37, 4000},
      {-0.75, 0.1, 1e-2, 60, 4000},
      {-1.7548776662466927, 0.0, 1e-3, 200, 3},
      {0.0, 1.0, 1e-9, 300, 300},
  };
  ModeGuard guard;
  for (const Case& c : cases) {
    const ReferenceOrbit orbit = DoubleOrbit(c.cr, c.ci, c.period);
    for (int n = 1; n <= 19; ++n) {
      std::vector<double> dr, di;
      // Points spread over the picture, so their orbits end at different steps.
      for (int k = 0; k < n; ++k) {
        dr.push_back(((k * 7) % 19 - 9) * c.step);
        di.push_back(((k * 5) % 11 - 5) * c.step);
      }
      std::vector<int> wantCount(n);
      std::vector<double> wantRe(n), wantIm(n);
      long long wantRebases = 0;
      SetKernelMode(KernelMode::Scalar);
      for (int k = 0; k < n; ++k) {
        PerturbBatchJob one{&orbit,  &dr[k],        &di[k],     1,
                            c.maxIt, &wantCount[k], &wantRe[k], &wantIm[k]};
        PerturbBatch(one);
        wantRebases += one.rebases;
      }
      for (KernelMode mode : {KernelMode::Avx2, KernelMode::Avx512}) {
        if (!KernelModeAvailable(mode)) continue;
        SetKernelMode(mode);
        std::vector<int> count(n, -1);
        std::vector<double> re(n, -1.0), im(n, -1.0);
        PerturbBatchJob job{&orbit,  dr.data(),    di.data(), n,
                            c.maxIt, count.data(), re.data(), im.data()};
        PerturbBatch(job);
        EXPECT_EQ(job.rebases, wantRebases) << KernelModeName(mode) << " n " << n;
        int bad = 0;
        for (int k = 0; k < n; ++k) {
          if (count[k] != wantCount[k] || !SameBits(re[k], wantRe[k]) ||
              !SameBits(im[k], wantIm[k]))
            ++bad;
        }
        EXPECT_EQ(bad, 0) << KernelModeName(mode) << " n " << n << " limit " << c.maxIt;
      }
    }
  }
}

// The same deltas handed in scaled by 2^s: every mode gives the scalar
// one-point loop's bits, and the counts are the unscaled loop's but for a
// few boundary pixels (the scaled form rounds its steps differently). The
// minibrot reference comes back near 0 once a period, where the scaled loop
// takes its wide steps.
TEST(PerturbBatch, ScaledDeltasGiveOneBitsInEveryModeAndTheUnscaledCounts) {
  struct Case {
    double cr, ci, step;
    int maxIt;
    int scale;
  };
  const Case cases[] = {
      {-0.7436438870371589, 0.1318259042053123, 3e-14, 4000, -700},
      {0.0, 1.0, 1e-9, 300, -1000},
      {0.5, 0.1, 1e-3, 500, -20},
      {0.0, 1.0, 1e-9, 300, 40},
  };
  ModeGuard guard;
  for (const Case& c : cases) {
    const ReferenceOrbit orbit = DoubleOrbit(c.cr, c.ci, c.maxIt);
    std::vector<double> dr, di, sr, si;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 23; ++x) {
        dr.push_back((x - 11) * c.step);
        di.push_back((y - 4) * c.step);
        sr.push_back(std::ldexp(dr.back(), -c.scale));
        si.push_back(std::ldexp(di.back(), -c.scale));
      }
    }
    const int n = static_cast<int>(dr.size());
    std::vector<int> wantCount(n);
    std::vector<double> wantRe(n), wantIm(n);
    int differ = 0;
    SetKernelMode(KernelMode::Scalar);
    for (int k = 0; k < n; ++k) {
      const PerturbedPoint p =
          PerturbEscape(orbit, sr[k], si[k], c.cr + dr[k], c.ci + di[k], c.maxIt, c.scale);
      PerturbBatchJob one{&orbit,  &sr[k],        &si[k],     1,
                          c.maxIt, &wantCount[k], &wantRe[k], &wantIm[k]};
      one.scaleExponent = c.scale;
      PerturbBatch(one);
      EXPECT_EQ(p.count, wantCount[k]);
      const PerturbedPoint plain =
          PerturbEscape(orbit, dr[k], di[k], c.cr + dr[k], c.ci + di[k], c.maxIt);
      differ += plain.count != p.count;
    }
    EXPECT_LE(differ * 50, n) << c.scale;
    for (KernelMode mode : {KernelMode::Scalar, KernelMode::Avx2, KernelMode::Avx512}) {
      if (!KernelModeAvailable(mode)) continue;
      SetKernelMode(mode);
      std::vector<int> count(n, -1);
      std::vector<double> re(n, -1.0), im(n, -1.0);
      PerturbBatchJob job{&orbit,  sr.data(),    si.data(), n,
                          c.maxIt, count.data(), re.data(), im.data()};
      job.scaleExponent = c.scale;
      PerturbBatch(job);
      int bad = 0;
      for (int k = 0; k < n; ++k) {
        if (count[k] != wantCount[k] || !SameBits(re[k], wantRe[k]) || !SameBits(im[k], wantIm[k]))
          ++bad;
      }
      EXPECT_EQ(bad, 0) << KernelModeName(mode) << " at scale " << c.scale;
    }
  }
}

// The kernel takes any orbit: one that stands at Z = 1.5 (the delta tripling
// from dc = 2^-3000), passes Z = 0 once the delta is about 2^-1100, and then
// stands at 1.5 again. There d' = d^2 + dc is about 2^-2200, far below the
// old delta and far below double, and far above dc: a step that lost d^2
// would start again from dc and escape some 500 iterations late. The true
// count comes from the same recurrence in long double, whose exponent
// reaches that far.
TEST(PerturbBatch, ScaledDeltaKeepsItsSquareWhereTheOrbitPassesZero) {
  ModeGuard guard;
  constexpr int kBefore = 1199;  // 3^1199 dc is about 2^-1100
  ReferenceOrbit orbit;
  orbit.re = {0.0};
  orbit.im = {0.0};
  for (int m = 1; m < 6000; ++m) {
    orbit.re.push_back(m == kBefore + 1 ? 0.0 : 1.5);
    orbit.im.push_back(0.0);
  }
  constexpr int kScale = -3000;
  const int maxIt = 5000;
  // d_1 = dc; d' = 2 Z d + d^2 + dc until |Z + d| > 20.
  const long double dc = std::ldexp(1.0L, kScale);
  long double d = dc;
  int want = 0;
  for (std::size_t m = 1; std::fabs(orbit.re[m] + d) <= 20.0L && want < maxIt; ++m, ++want) {
    d = 2.0L * orbit.re[m] * d + d * d + dc;
  }
  ASSERT_LT(want, maxIt);
  ASSERT_GT(want, kBefore + 1000);
  for (KernelMode mode : {KernelMode::Scalar, KernelMode::Avx2}) {
    if (!KernelModeAvailable(mode)) continue;
    SetKernelMode(mode);
    // Three lanes of the same point beside one of a point half as far.
    std::vector<double> dr = {1.0, 1.0, 0.5, 1.0, 1.0}, di(5, 0.0);
    std::vector<int> count(5, -1);
    std::vector<double> re(5), im(5);
    PerturbBatchJob job{&orbit, dr.data(), di.data(), 5, maxIt, count.data(), re.data(), im.data()};
    job.scaleExponent = kScale;
    PerturbBatch(job);
    for (int k : {0, 1, 3, 4}) EXPECT_NEAR(count[k], want, 1) << KernelModeName(mode);
    EXPECT_GT(count[2], want) << KernelModeName(mode);
  }
}

}  // namespace
