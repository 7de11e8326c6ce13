#include "search/search_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/shared_random.h"
#include "engine/escape_batch.h"
#include "search/search_shared.h"

namespace {

// Samples after the first window go to the kernels in chunks of this size:
// enough to keep the vector lanes full, few enough that a view rejected for
// too much interior wastes little.
constexpr int kSampleChunk = 512;

void EnsureScratch(SearchProbe& p, int n) {
  if (static_cast<int>(p.xs.size()) >= n) return;
  p.units.resize(2 * static_cast<std::size_t>(n));
  p.xs.resize(n);
  p.ys.resize(n);
  p.counts.resize(n);
}

// Coefficient of variation (population form) of the chosen cells, replaced by
// its reciprocal when above 1. Cells that are all zero count as perfectly even.
double Unevenness(const std::array<double, 25>& cells, bool (*chosen)(int, int)) {
  double sum = 0.0;
  int m = 0;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (!chosen(r, c)) continue;
      sum += cells[r * 5 + c];
      ++m;
    }
  }
  const double mean = sum / m;
  if (mean == 0.0) return 0.0;
  double squares = 0.0;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (!chosen(r, c)) continue;
      const double d = cells[r * 5 + c] - mean;
      squares += d * d;
    }
  }
  double cv = std::sqrt(squares / m) / mean;
  if (cv > 1.0) cv = 1.0 / cv;
  return cv;
}

bool BorderCell(int r, int c) { return r == 0 || r == 4 || c == 0 || c == 4; }
bool InnerRingCell(int r, int c) { return r == 1 || r == 3 || c == 1 || c == 3; }

}  // namespace

void InitProbe(SearchProbe& probe, int limit, int iterationRange, double aspect, double rotate,
               int function, bool julia, double juliaRe, double juliaIm, SharedRandom& random) {
  probe.limit = limit > 0 ? limit : kDefaultIterationLimit;
  probe.iterationRange = iterationRange;
  probe.evaluator = EscapeEvaluator(juliaRe, juliaIm);
  probe.function = function;
  probe.julia = julia;
  probe.frame = ViewFrame(aspect, rotate);
  probe.random = &random;
  probe.prepared = false;
  probe.histogram.assign(probe.limit + 1, 0);
}

int NoEscapeWindow(int sampleBudget) { return std::max(24, sampleBudget / 100); }

double InteriorShare(SearchProbe& p, const SearchView& view, int n) {
  const int side = 10 * n;
  const double spacing = view.h / n / 10.0;
  EnsureScratch(p, side);
  int inside = 0;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const Complex2 z = p.frame.Shift(view, i * spacing, j * spacing);
      p.xs[i] = z.re;
      p.ys[i] = z.im;
    }
    IterateEscapeBatch(p.evaluator, p.xs.data(), p.ys.data(), side, p.limit, p.function, p.julia,
                       p.counts.data(), nullptr, nullptr, nullptr);
    for (int i = 0; i < side; ++i) inside += p.counts[i] >= p.limit ? 1 : 0;
  }
  return static_cast<double>(inside) / (static_cast<double>(side) * side);
}

void PrepareProbe(SearchProbe& p, const SearchView& view, int n) {
  SharedRandom& random = *p.random;
  const SearchWeights& weights = TheSearchWeights();
  p.n = n;
  p.sampleBudget = static_cast<int>(8000000 / std::max(256, p.iterationRange));
  p.capacity = p.firstStep ? n * n : (2 * n * n) / 3;
  p.cell = view.h / n;
  p.scores.assign(p.capacity, kRejectedScore);
  p.columns.assign(p.capacity, 0);
  p.rows.assign(p.capacity, 0);
  p.entries = 0;
  p.histogram.assign(p.limit + 1, 0);

  const double interiorWeight = weights.InteriorWeight.load(std::memory_order_relaxed);
  const double u1 = random.NextUnit();
  p.interiorBonus = p.retry ? (std::pow(u1, 1.33) * 1.5 + 0.05) * interiorWeight
                            : (std::pow(u1, 1.5) * 1.2 + 0.03) * interiorWeight;
  p.spreadBonus = (std::pow(random.NextUnit(), 0.8) * 1.3 + 0.2) *
                  weights.SpreadWeight.load(std::memory_order_relaxed);
  // A view of nearly the whole set gets fixed values below; its interior
  // share is not worth the 100 n^2 evaluations.
  p.viewInterior = view.h > 0.5 ? 0.0 : InteriorShare(p, view, n);
  p.depthBonus = std::pow(1.0 - std::sqrt(p.viewInterior), 4.5) * 2.8;
  p.interiorCap =
      std::pow(random.NextUnit(), 1.25) * (kInteriorCapHigh - kInteriorCapLow) + kInteriorCapLow;
  if (view.h > 0.5) {
    p.viewInterior = 0.0;
    p.depthBonus = 0.05;
    p.interiorCap = kInteriorCapHigh;
    p.sampleBudget /= 2;
  } else if (view.h < 1e-6) {
    p.depthBonus *= 1.3;
  }
  p.depthBonus *= weights.DepthWeight.load(std::memory_order_relaxed);
  p.prepared = true;
}

void BeginTally(SearchProbe& p, int rangeLow) {
  std::fill(p.histogram.begin(), p.histogram.end(), 0);
  SearchProbe::Tally& t = p.tally;
  t = SearchProbe::Tally{};
  t.lowest = p.limit;
  t.highest = 0;
  t.rangeLow = rangeLow;
  t.deepThreshold = (p.limit - rangeLow) / 150 + rangeLow;
}

bool TallySample(SearchProbe& p, int k, double a, double b) {
  SearchProbe::Tally& t = p.tally;
  const int M = p.limit;
  if (k > M) k = M;
  t.lowest = std::min(t.lowest, k);
  t.highest = std::max(t.highest, k);
  const int row = std::min(4, static_cast<int>(b * 5.0));
  const int col = std::min(4, static_cast<int>(a * 5.0));
  t.cells[row * 5 + col] += k;
  if (k < M) ++t.escaped;
  ++p.histogram[k];
  if (k > t.deepThreshold) ++t.deep;
  ++t.samples;
  const int N = p.sampleBudget;
  if (t.escaped == 0 && t.samples > NoEscapeWindow(N)) return false;
  if (p.histogram[M] > static_cast<int>(N * p.interiorCap)) return false;
  return true;
}

double ScoreTally(const SearchProbe& p, const SearchView& view, double tolerance) {
  const SearchProbe::Tally& t = p.tally;
  const int M = p.limit;
  const int R = t.rangeLow;
  const int N = p.sampleBudget;
  const std::vector<int>& hist = p.histogram;
  if (t.highest - t.lowest < 64) return kRejectedScore;

  const double c1 = Unevenness(t.cells, BorderCell);
  const double c2 = Unevenness(t.cells, InnerRingCell);
  const double V = c1 * c2;

  const int I = hist[M];
  const int T = static_cast<int>((N - I) * 0.9);
  if (T < N / 100 || t.deep == 0) return kRejectedScore;

  // Bands of w counts below the limit: the first and last count with
  // samples, and the fullest band.
  const int range = M - R;
  const int w = std::max(1, range / 32);
  int lo = 0, hi = 0, P = 0;
  bool any = false;
  for (int start = 0; start < M; start += w) {
    const int end = std::min(M, start + w);
    int band = 0;
    for (int k = start; k < end; ++k) {
      if (hist[k] == 0) continue;
      band += hist[k];
      if (!any) lo = k;
      any = true;
      hi = k;
    }
    P = std::max(P, band);
  }

  double score = 0.0;
  const double q = range != 0 ? static_cast<double>(hi - lo) / range : 0.0;
  if (q < 0.1) score = -std::pow((0.1 - q) * 10.0, 3.0) * 4.0;

  int top = 0, bottom = 0;
  if (lo != 0 && hi != 0) {
    for (int k = hi - (hi - lo) / 4; k <= hi; ++k) top += hist[k];
    for (int k = lo; k <= lo + (hi - lo) / 40; ++k) bottom += hist[k];
  }

  // The count below which 90 % of the escaped samples lie.
  int running = 0;
  int p90 = -1;
  for (int k = 0; k <= M; ++k) {
    running += hist[k];
    if (running > T) {
      p90 = k;
      break;
    }
  }
  if (p90 < 0 || hist[p90] > running * 19 / 20) return score != 0.0 ? score : kRejectedScore;

  const double before = score;
  const double dn = N;
  score += 2.0 * std::sqrt(static_cast<double>(p90) / M) * (1.0 - p.viewInterior);
  if (before > -2.0) score += (1.0 - V) * (1.0 - V) * tolerance;
  score += (1.0 - P / dn) * p.spreadBonus + (1.0 - std::abs(dn / 8.0 - P) / dn) * 0.05;
  if (I >= 1 && I < N / 15) {
    score += (1.0 - (I + 14.0) / (N / 15 + 14.0)) * p.interiorBonus;
  }
  score += top / dn * p.depthBonus;
  score -= bottom / dn * (p.searchHeight < 0.5 ? 2.0 : 0.25);
  score +=
      0.15 * std::pow(1.0 - std::abs(view.y) * 0.5, 3.0) + 0.05 * (1.0 - std::abs(view.x) * 0.25);
  score += static_cast<double>(M - lo) / M * p.depthBonus * 0.28;
  if (p.searchHeight > 1.0) score += 0.35 * (1.0 - std::abs(view.x) * 0.25);
  return score == 0.0 ? kRejectedScore : score;
}

double ScoreView(SearchProbe& p, const SearchView& view, double tolerance) {
  SharedRandom& random = *p.random;
  const int N = p.sampleBudget;
  BeginTally(p, CurrentRangeLow());
  // The samples are drawn a chunk at a time, evaluated together by the batch
  // kernels, then tallied in draw order, so the result is the same in every
  // kernel mode. The first chunk ends exactly where a view with nothing
  // escaped is rejected; a view rejected later for too much interior has
  // spent the draws of the rest of its chunk, so the stream moves on by
  // whole chunks whatever the kernel.
  int done = 0;
  int chunk = std::min(N, NoEscapeWindow(N) + 1);
  while (done < N) {
    // At the program's end no score is used: a deep view's samples can take
    // a second on a busy machine, and the end must not wait for them.
    if (SearchClosing()) return kRejectedScore;
    chunk = std::min(chunk, N - done);
    EnsureScratch(p, chunk);
    // Drawn as a, b of each sample in turn, as one draw at a time would.
    random.NextUnits(p.units.data(), 2 * chunk);
    for (int i = 0; i < chunk; ++i) {
      const Complex2 z = p.frame.Point(view, p.units[2 * i], p.units[2 * i + 1]);
      p.xs[i] = z.re;
      p.ys[i] = z.im;
    }
    IterateEscapeBatch(p.evaluator, p.xs.data(), p.ys.data(), chunk, p.limit, p.function, p.julia,
                       p.counts.data(), nullptr, nullptr, nullptr);
    for (int i = 0; i < chunk; ++i) {
      if (!TallySample(p, p.counts[i], p.units[2 * i], p.units[2 * i + 1])) {
        return kRejectedScore;
      }
    }
    done += chunk;
    chunk = kSampleChunk;
  }
  return ScoreTally(p, view, tolerance);
}
