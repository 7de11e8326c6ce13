#include "engine/perturbation.h"

#include <gtest/gtest.h>

#include <bit>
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

}  // namespace
