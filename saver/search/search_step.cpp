/*
 * Runs one zoom step of a search: it scores overlapping cells of a grid over the view, keeps the
 * best in the probe's sorted list and draws one of them at random as the next view. RefineResult
 * then slides a view around its position to find a better-scoring place. Both work through the
 * caller's SearchProbe, whose weights and sample budget PrepareProbe must set before anything is
 * scored.
 */
#include "search/search_step.h"

#include <algorithm>
#include <cmath>

#include "base/shared_random.h"
#include "base/sleep_clock.h"
#include "search/search_shared.h"

namespace {

bool Stopping(const StepPacing& pacing) {
  return SearchClosing() ||
         (pacing.quit != nullptr && pacing.quit->load(std::memory_order_relaxed));
}

// Inserts at the first position whose score s exceeds; the last entry falls
// off. A score not above any listed one is dropped.
void InsertCandidate(SearchProbe& p, double s, int c, int r) {
  // Unfilled entries hold kRejectedScore and the test is strict, so rejected cells never enter and
  // equal scores keep scan order.
  int at = 0;
  while (at < p.capacity && !(s > p.scores[at])) ++at;
  if (at >= p.capacity) return;
  for (int i = p.capacity - 1; i > at; --i) {
    p.scores[i] = p.scores[i - 1];
    p.columns[i] = p.columns[i - 1];
    p.rows[i] = p.rows[i - 1];
  }
  p.scores[at] = s;
  p.columns[at] = c;
  p.rows[at] = r;
  p.entries = std::min(p.capacity, p.entries + 1);
}

// Summed over both scans of a step.
struct ScanCounts {
  int sampled = 0;
  int dead = 0;
};

// Returns false when the closing or quit flag ended the scan.
bool Scan(SearchProbe& p, const SearchView& view, int n, int margin, const StepPacing& pacing,
          ScanCounts& counts) {
  // The candidate is 1.8 cells high and starts 0.4 before its cell, so it overlaps the neighbours
  // and stays centred on the cell.
  const double candidateH = p.cell * 1.8;
  // Integer milliseconds: a unit of 70 and n = 10 give 350 / 100 = 3 per cell.
  const int nap = pacing.slow ? static_cast<int>(5 * SearchSleepUnit() / (n * n)) : 0;
  for (int r = margin; r <= n - margin - 1; ++r) {
    for (int c = margin; c <= n - margin - 1; ++c) {
      if (Stopping(pacing)) return false;
      const Complex2 corner = p.frame.Point(view, (c - 0.4) / n, (r - 0.4) / n);
      const double s = ScoreView(p, {corner.re, corner.im, candidateH}, 0.2);
      if (pacing.slow) pacing.clock->SleepMilliseconds(nap);
      if (s != 0.0) InsertCandidate(p, s, c, r);
      ++counts.sampled;
      if (s < -3.0) ++counts.dead;
      // Leaves only this row; each later row still scores one cell.
      if (p.cancel.load(std::memory_order_relaxed)) break;
    }
  }
  return true;
}

}  // namespace

StepOutcome SearchStep(SearchProbe& p, const SearchView& view, int n, bool firstStep,
                       const StepPacing& pacing) {
  // The step's weights and candidate list follow the view of every step (the
  // cell shrinks with it); retry is the previous step's, so a step after a
  // rescue scan draws the smaller interior bonus.
  p.firstStep = firstStep;
  // Needs firstStep already set, since it sizes the candidate list: n x n entries on a first step,
  // two thirds of that otherwise.
  PrepareProbe(p, view, n);
  p.retry = true;
  p.cancel.store(false, std::memory_order_relaxed);
  p.searchHeight = view.h;

  ScanCounts counts;
  bool whole = Scan(p, view, n, 1, pacing, counts);
  // Fewer than two candidates were found, so the whole grid is scanned again, border included. The
  // list is kept, so an inner cell can be listed twice.
  if (whole && p.capacity > 1 && !(p.scores[1] > kRejectedScore)) {
    p.retry = false;
    Scan(p, view, n, 0, pacing, counts);
  }

  StepOutcome out;
  if (counts.sampled > 0) {
    // 64 cells with 16 dead give 0.75, cut to 0.0375 when even the best score is below -2.
    out.live = static_cast<double>(counts.sampled - counts.dead) / counts.sampled;
    if (p.scores[0] < -2.0) out.live *= 0.05;
  }
  if (p.entries == 0) return out;

  int k;
  if (firstStep || view.h >= 1.0) {
    k = std::min(p.entries, p.capacity);
  } else if (p.entries > 5) {
    // Later steps drop the weakest 30 percent: 20 entries leave 14.
    k = std::min(p.entries * 7 / 10, p.capacity);
  } else {
    k = p.entries;
  }
  k = std::max(1, k);

  const double bias = TheSearchWeights().PickBias.load(std::memory_order_relaxed);
  const double e = view.h > 1.0 ? bias * 1.41 : bias * 2.4;
  const double t = view.h > 1.0 ? 4.5 : 4.0;
  int pick = 0;
  for (int attempt = 0; attempt < 299; ++attempt) {
    const double u = p.random->NextUnit();
    // An exponent above 1 favours the top of the list: with e = 3.19 and k = 14, u = 0.5 gives
    // index 1 and u = 0.9 index 10. The clamp is needed because u + 0.01 can exceed 1.
    const int i = std::min(p.capacity - 1, static_cast<int>(std::pow(u + 0.01, e) * k));
    // Accepts only scores within t of the best; if no attempt succeeds, pick stays 0, the best
    // entry.
    if (p.scores[0] - t < p.scores[i]) {
      pick = i;
      break;
    }
  }
  const Complex2 corner =
      p.frame.Point(view, (p.columns[pick] - 0.5) / n, (p.rows[pick] - 0.5) / n);
  out.found = true;
  out.chosen = {corner.re, corner.im, 2.0 * p.cell};
  out.score = p.scores[pick];
  return out;
}

double RefineResult(SearchProbe& p, SearchView& view, int n, const StepPacing& pacing) {
  if (!p.prepared || p.n != n) PrepareProbe(p, view, n);
  p.searchHeight = view.h;
  // The shifts need this fixed copy because view is overwritten with each improvement.
  const SearchView origin = view;
  const double step = view.h / 8.0;
  double best = -5.0;
  // Tries 64 shifts in eighths of the view, from -1/2 to +3/8 each way, the unshifted view among
  // them.
  for (int i = -4; i <= 3; ++i) {
    for (int j = -4; j <= 3; ++j) {
      if (Stopping(pacing)) return best;
      const Complex2 corner = p.frame.Shift(origin, i * step * p.frame.aspect, j * step);
      // Tolerance 2.2 instead of the scan's 0.2 makes evenness count eleven times as much.
      const double s = ScoreView(p, {corner.re, corner.im, origin.h}, 2.2);
      if (s > best) {
        best = s;
        view.x = corner.re;
        view.y = corner.im;
      }
      if (p.cancel.load(std::memory_order_relaxed)) break;
    }
  }
  return best;
}
