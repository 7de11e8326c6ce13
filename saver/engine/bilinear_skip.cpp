#include "engine/bilinear_skip.h"

#include <algorithm>
#include <cmath>

#include "engine/perturbation_step.h"

namespace {

// Relative size of the dropped d^2 beside the kept terms: a step holds
// while |d| < kTolerance |Z|.
constexpr double kTolerance = 0x1p-46;

double Modulus(double re, double im) { return std::sqrt(re * re + im * im); }

}  // namespace

BilinearTable BuildBilinearTable(const ReferenceOrbit& orbit, double dcMax) {
  BilinearTable table;
  const std::size_t last = orbit.Size() - 1;
  if (last < 2) return table;
  // Level 0: the step from m to m + 1, for m = 1 .. last - 1.
  std::vector<BilinearTable::Step> level;
  std::vector<double> radius;
  for (std::size_t m = 1; m < last; ++m) {
    const double zr = orbit.re[m], zi = orbit.im[m];
    level.push_back({2.0 * zr, 2.0 * zi, 1.0, 0.0, 0.0});
    radius.push_back(kTolerance * Modulus(zr, zi));
  }
  const auto store = [&table](std::vector<BilinearTable::Step> steps,
                              const std::vector<double>& r) {
    for (std::size_t k = 0; k < steps.size(); ++k) steps[k].r2 = r[k] * r[k];
    table.levels.push_back(std::move(steps));
  };
  store(level, radius);
  // Level l + 1 from pairs of level l: x then y.
  while (level.size() >= 2) {
    std::vector<BilinearTable::Step> next;
    std::vector<double> nextRadius;
    for (std::size_t j = 0; j + 1 < level.size(); j += 2) {
      const BilinearTable::Step& x = level[j];
      const BilinearTable::Step& y = level[j + 1];
      BilinearTable::Step z{};
      z.ar = y.ar * x.ar - y.ai * x.ai;
      z.ai = y.ar * x.ai + y.ai * x.ar;
      z.br = y.ar * x.br - y.ai * x.bi + y.br;
      z.bi = y.ar * x.bi + y.ai * x.br + y.bi;
      const double ax = Modulus(x.ar, x.ai);
      const double bx = Modulus(x.br, x.bi);
      const double fromY = ax > 0.0 ? std::max(0.0, (radius[j + 1] - bx * dcMax) / ax) : 0.0;
      next.push_back(z);
      nextRadius.push_back(std::min(radius[j], fromY));
    }
    level = next;
    radius = nextRadius;
    store(level, radius);
  }
  return table;
}

bool SkippingPays(const BilinearTable& table, double dcMax) {
  // Where the first two steps cannot be taken as one by a point an eighth of
  // the picture from the centre, the deltas are too large for any skip to
  // hold: the view is too shallow, and the table would only cost tests.
  if (table.levels.size() < 2 || table.levels[1].empty()) return false;
  const double reach = dcMax / 8.0;
  return table.levels[1][0].r2 > reach * reach;
}

PerturbedPoint PerturbLoopSkipping(const ReferenceOrbit& orbit, const BilinearTable& table,
                                   double dcRe, double dcIm, int maxIt) {
  PerturbedPoint out;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
  const std::size_t last = orbit.Size() - 1;
  const int top = static_cast<int>(table.levels.size()) - 1;
  double dr = dcRe;
  double di = dcIm;
  std::size_t m = 1;
  int count = 0;
  for (;;) {
    const double xr = zr[m] + dr;
    const double xi = zi[m] + di;
    const double mag = xr * xr + xi * xi;
    if (mag > kEscapeRadiusSquared || count >= maxIt) {
      out.zre = xr;
      out.zim = xi;
      break;
    }
    // The longest skip that starts here, holds for this d and stays below
    // the limit. A longer skip from m holds within the radius of the shorter
    // one at most, so the search goes up and stops at the first that fails:
    // where nothing can be skipped, that costs one test.
    if (m >= 1 && ((m - 1) & 1) == 0) {
      const double d2 = dr * dr + di * di;
      const BilinearTable::Step* best = nullptr;
      std::size_t bestSpan = 0;
      for (int l = 1; l <= top; ++l) {
        const std::size_t span = std::size_t{1} << l;
        if (((m - 1) & (span - 1)) != 0 || count + static_cast<long long>(span) > maxIt) break;
        const std::vector<BilinearTable::Step>& steps = table.levels[static_cast<std::size_t>(l)];
        const std::size_t j = (m - 1) >> l;
        if (j >= steps.size() || !(d2 < steps[j].r2)) break;
        best = &steps[j];
        bestSpan = span;
      }
      if (best != nullptr) {
        const BilinearTable::Step& s = *best;
        const double nr = s.ar * dr - s.ai * di + (s.br * dcRe - s.bi * dcIm);
        const double ni = s.ar * di + s.ai * dr + (s.br * dcIm + s.bi * dcRe);
        dr = nr;
        di = ni;
        m += bestSpan;
        count += static_cast<int>(bestSpan);
        out.skipped += static_cast<int>(bestSpan);
        continue;
      }
    }
    RebaseAndStep(zr, zi, last, xr, xi, mag, dcRe, dcIm, dr, di, m, out.rebases);
    ++count;
  }
  out.count = count;
  return out;
}
