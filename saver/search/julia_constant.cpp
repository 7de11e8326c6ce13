/*
 * Chooses a Julia constant by sampling escape counts at random points of a view. A first pass
 * finds the range of counts and its highest escaping point; a second pass, made only for pct below
 * 100, looks for a count at a chosen place in that range. Both passes reuse the same arrays, so
 * the first winner is copied out before the second overwrites them.
 */
#include "search/julia_constant.h"

#include <array>
#include <cstdlib>

#include "base/shared_random.h"
#include "engine/escape_batch.h"
#include "search/search_view.h"

namespace {

constexpr int kFirstPass = 200;
constexpr int kSecondPass = 400;

// Draws n points of the box (two unit draws each, in order) and counts them.
void SampleBox(const EscapeEvaluator& evaluator, const ViewFrame& frame, const SearchView& box,
               int n, int limit, int function, SharedRandom& random, double* xs, double* ys,
               int* counts) {
  for (int i = 0; i < n; ++i) {
    // Separate statements fix the order of the two draws; as arguments of one call they could be
    // evaluated in either order.
    const double a = random.NextUnit();
    const double b = random.NextUnit();
    const Complex2 z = frame.Point(box, a, b);
    xs[i] = z.re;
    ys[i] = z.im;
  }
  IterateEscapeBatch(evaluator, xs, ys, n, limit, function, false, counts, nullptr, nullptr,
                     nullptr);
}

}  // namespace

bool PickJuliaConstant(const EscapeEvaluator& evaluator, double x, double y, double rotate,
                       double h, double pct, double aspect, int limit, int function, double& xJulia,
                       double& yJulia, SharedRandom& random) {
  if (limit <= 0) limit = 256;
  const ViewFrame frame(aspect, rotate);
  // The box keeps the view's aspect: 0.6 of its height from the corner.
  const SearchView box{x, y, h * 0.6};
  std::array<double, kSecondPass> xs{};
  std::array<double, kSecondPass> ys{};
  std::array<int, kSecondPass> counts{};

  SampleBox(evaluator, frame, box, kFirstPass, limit, function, random, xs.data(), ys.data(),
            counts.data());
  // lo may come from any point, even one with count 0, while hi takes only counts strictly between
  // 0 and limit. If no point qualifies, best stays -1 and the outputs are left untouched.
  int lo = limit;
  int hi = 0;
  int best = -1;
  for (int i = 0; i < kFirstPass; ++i) {
    const int k = counts[i] < limit ? counts[i] : limit;
    if (k < lo) lo = k;
    if (k > 0 && k < limit && k > hi) {
      hi = k;
      best = i;
    }
  }
  if (best < 0) return false;
  double cx = xs[best];
  double cy = ys[best];

  if (pct < 100.0) {
    // With lo = 10, hi = 210 and pct = 50 the target is 10 + 100 = 110; the cast drops any
    // fraction.
    const int target = lo + static_cast<int>((hi - lo) * pct / 100.0);
    SampleBox(evaluator, frame, box, kSecondPass, limit, function, random, xs.data(), ys.data(),
              counts.data());
    int closest = -1;
    for (int i = 0; i < kSecondPass; ++i) {
      const int k = counts[i] < limit ? counts[i] : limit;
      const int distance = std::abs(k - target);
      // The strict comparison keeps the first of equally close points. The first one sampled is
      // taken in any case, so cx and cy are always replaced in this pass.
      if (closest < 0 || distance < closest) {
        closest = distance;
        cx = xs[i];
        cy = ys[i];
      }
    }
  }
  xJulia = cx;
  yJulia = cy;
  return true;
}
