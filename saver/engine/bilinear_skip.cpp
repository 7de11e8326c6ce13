#include "engine/bilinear_skip.h"

#include <algorithm>
#include <cmath>

#include "engine/perturbation_step.h"

namespace {

double Modulus(double re, double im) { return std::sqrt(re * re + im * im); }

// A run as it is built: its radius not yet squared.
struct Run {
  double ar, ai, br, bi, r;
};

class TreeBuilder {
 public:
  TreeBuilder(const ReferenceOrbit& orbit, double dcMax, double tolerance,
              std::vector<BilinearTable::Step>& out, std::vector<std::int32_t>& startOf)
      : orbit_(orbit), dcMax_(dcMax), tolerance_(tolerance), out_(out), startOf_(startOf) {}

  // The run over steps lo .. hi - 1; runs of two steps or more are stored in
  // preorder, so the runs starting at one index lie together, longest first.
  Run Build(std::size_t lo, std::size_t hi) {
    if (hi - lo == 1) {
      const double zr = orbit_.re[lo], zi = orbit_.im[lo];
      return {2.0 * zr, 2.0 * zi, 1.0, 0.0, tolerance_ * Modulus(zr, zi)};
    }
    const std::size_t slot = out_.size();
    out_.push_back({});
    startOf_.push_back(static_cast<std::int32_t>(lo));
    const std::size_t mid = lo + (hi - lo) / 2;
    const Run x = Build(lo, mid);
    const Run y = Build(mid, hi);
    // x then y: d -> Ay (Ax d + Bx dc) + By dc. It holds where x does and
    // where x's result, at most |Ax| r + |Bx| dcMax, is within y's radius.
    Run z{};
    z.ar = y.ar * x.ar - y.ai * x.ai;
    z.ai = y.ar * x.ai + y.ai * x.ar;
    z.br = y.ar * x.br - y.ai * x.bi + y.br;
    z.bi = y.ar * x.bi + y.ai * x.br + y.bi;
    const double ax = Modulus(x.ar, x.ai);
    const double bx = Modulus(x.br, x.bi);
    const double fromY = ax > 0.0 ? std::max(0.0, (y.r - bx * dcMax_) / ax) : 0.0;
    z.r = std::min(x.r, fromY);
    out_[slot] = {z.ar, z.ai, z.br, z.bi, z.r * z.r, static_cast<std::int32_t>(hi - lo)};
    return z;
  }

 private:
  const ReferenceOrbit& orbit_;
  double dcMax_;
  double tolerance_;
  std::vector<BilinearTable::Step>& out_;
  std::vector<std::int32_t>& startOf_;
};

}  // namespace

BilinearTable BuildBilinearTable(const ReferenceOrbit& orbit, double dcMax, double tolerance) {
  BilinearTable table;
  const std::size_t size = orbit.Size();
  table.first.assign(size + 1, 0);
  if (size < 4) return table;
  std::vector<std::int32_t> startOf;
  table.steps.reserve(size);
  startOf.reserve(size);
  TreeBuilder(orbit, dcMax, tolerance, table.steps, startOf).Build(1, size - 1);
  // Each index's runs, shortest first: the search climbs until one fails.
  std::size_t k = 0;
  for (std::size_t m = 0; m < size; ++m) {
    table.first[m] = static_cast<std::int32_t>(k);
    const std::size_t from = k;
    while (k < startOf.size() && static_cast<std::size_t>(startOf[k]) == m) ++k;
    std::reverse(table.steps.begin() + static_cast<std::ptrdiff_t>(from),
                 table.steps.begin() + static_cast<std::ptrdiff_t>(k));
  }
  table.first[size] = static_cast<std::int32_t>(k);
  return table;
}

bool SkippingPays(const BilinearTable& table, double dcMax) {
  // Where the shortest run from the orbit's start cannot be taken by a point
  // an eighth of the picture from the centre, the deltas are too large for
  // any skip to hold: the view is too shallow, and the table would only cost
  // tests.
  if (table.first.size() < 3 || table.first[1] == table.first[2]) return false;
  const double reach = dcMax / 8.0;
  return table.steps[static_cast<std::size_t>(table.first[1])].r2 > reach * reach;
}

PerturbedPoint PerturbLoopSkipping(const ReferenceOrbit& orbit, const BilinearTable& table,
                                   double dcRe, double dcIm, int maxIt) {
  PerturbedPoint out;
  const double* zr = orbit.re.data();
  const double* zi = orbit.im.data();
  const BilinearTable::Step* steps = table.steps.data();
  // A table made for another orbit (or none) offers no runs.
  static const std::vector<std::int32_t> kNone(2, 0);
  const bool fits = table.first.size() == orbit.Size() + 1;
  const std::int32_t* first = fits ? table.first.data() : kNone.data();
  const std::size_t last = orbit.Size() - 1;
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
    // The longest run from here that holds for this d and stays within the
    // limit. Where a point follows the reference, the longest run from the
    // start of a period holds, and one test takes it. Otherwise the search
    // climbs from the shortest and stops at the first that fails (a longer
    // run from m holds within the radius of a shorter one at most): where
    // nothing can be skipped, that costs one test more.
    const std::size_t at = fits ? m : 0;
    const std::int32_t begin = first[at], end = first[at + 1];
    const BilinearTable::Step* best = nullptr;
    if (begin < end) {
      const double d2 = dr * dr + di * di;
      const int left = maxIt - count;
      const BilinearTable::Step& longest = steps[end - 1];
      if (longest.span <= left && d2 < longest.r2) {
        best = &longest;
      } else {
        for (std::int32_t k = begin; k < end - 1; ++k) {
          const BilinearTable::Step& s = steps[k];
          if (s.span > left || !(d2 < s.r2)) break;
          best = &s;
        }
      }
    }
    if (best != nullptr) {
      const BilinearTable::Step& s = *best;
      const double nr = s.ar * dr - s.ai * di + (s.br * dcRe - s.bi * dcIm);
      const double ni = s.ar * di + s.ai * dr + (s.br * dcIm + s.bi * dcRe);
      dr = nr;
      di = ni;
      m += static_cast<std::size_t>(s.span);
      count += s.span;
      out.skipped += s.span;
      continue;
    }
    RebaseAndStep(zr, zi, last, xr, xi, mag, dcRe, dcIm, dr, di, m, out.rebases);
    ++count;
  }
  out.count = count;
  return out;
}
