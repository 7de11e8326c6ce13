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

// The single step from index m.
Run Leaf(const ReferenceOrbit& orbit, std::size_t m, double tolerance) {
  const double zr = orbit.re[m], zi = orbit.im[m];
  return {2.0 * zr, 2.0 * zi, 1.0, 0.0, tolerance * Modulus(zr, zi)};
}

// x then y: d -> Ay (Ax d + Bx dc) + By dc. It holds where x does and where
// x's result, at most |Ax| r + |Bx| dcMax, is within y's radius.
Run Then(const Run& x, const Run& y, double dcMax) {
  Run z{};
  z.ar = y.ar * x.ar - y.ai * x.ai;
  z.ai = y.ar * x.ai + y.ai * x.ar;
  z.br = y.ar * x.br - y.ai * x.bi + y.br;
  z.bi = y.ar * x.bi + y.ai * x.br + y.bi;
  const double ax = Modulus(x.ar, x.ai);
  const double bx = Modulus(x.br, x.bi);
  const double fromY = ax > 0.0 ? std::max(0.0, (y.r - bx * dcMax) / ax) : 0.0;
  z.r = std::min(x.r, fromY);
  return z;
}

// Orbits up to this length (a nucleus reference of the longest period
// tried) also get, from every index, the longest run that holds for deltas
// up to the picture's largest |dc| (at most kLongestRun steps). A point
// comes out of a close pass by 0, where no run holds, with a delta about
// that size, at an index the tree's long runs do not start at.
constexpr std::size_t kRunsFromEveryIndex = 20001;
constexpr int kLongestRun = 2048;

class TreeBuilder {
 public:
  TreeBuilder(const ReferenceOrbit& orbit, double dcMax, double tolerance,
              std::vector<BilinearTable::Step>& out, std::vector<std::int32_t>& startOf)
      : orbit_(orbit), dcMax_(dcMax), tolerance_(tolerance), out_(out), startOf_(startOf) {}

  // The run over steps lo .. hi - 1; runs of two steps or more are stored in
  // preorder, so the runs starting at one index lie together, longest first.
  Run Build(std::size_t lo, std::size_t hi) {
    if (hi - lo == 1) return Leaf(orbit_, lo, tolerance_);
    const std::size_t slot = out_.size();
    out_.push_back({});
    startOf_.push_back(static_cast<std::int32_t>(lo));
    const std::size_t mid = lo + (hi - lo) / 2;
    const Run x = Build(lo, mid);
    const Run y = Build(mid, hi);
    const Run z = Then(x, y, dcMax_);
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
  if (size > kRunsFromEveryIndex || !(dcMax > 0.0)) return table;
  // The runs from every index, each among the tree's runs from there by
  // span (a run longer than another from the same index holds within its
  // radius at most, as the search expects).
  std::vector<BilinearTable::Step> merged;
  std::vector<std::int32_t> first(size + 1, 0);
  merged.reserve(table.steps.size() + size);
  const std::size_t last = size - 1;
  for (std::size_t m = 0; m < size; ++m) {
    first[m] = static_cast<std::int32_t>(merged.size());
    BilinearTable::Step own{};
    if (m >= 1 && m < last) {
      Run run = Leaf(orbit, m, tolerance);
      int span = 1;
      for (std::size_t j = m + 1; j < last && span < kLongestRun; ++j) {
        const Run next = Then(run, Leaf(orbit, j, tolerance), dcMax);
        if (!(next.r >= dcMax)) break;
        run = next;
        ++span;
      }
      if (span >= 2 && run.r >= dcMax) own = {run.ar, run.ai, run.br, run.bi, run.r * run.r, span};
    }
    const auto begin = table.steps.begin() + table.first[m];
    const auto end = table.steps.begin() + table.first[m + 1];
    bool placed = own.span == 0;
    for (auto it = begin; it != end; ++it) {
      if (!placed && own.span <= it->span) {
        if (own.span < it->span) merged.push_back(own);
        placed = true;
      }
      merged.push_back(*it);
    }
    if (!placed) merged.push_back(own);
  }
  first[size] = static_cast<std::int32_t>(merged.size());
  table.steps = std::move(merged);
  table.first = std::move(first);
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
