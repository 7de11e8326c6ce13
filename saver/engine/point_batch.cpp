#include "engine/point_batch.h"

#include <array>
#include <bit>

#include "engine/escape_batch.h"

namespace {
// Hints below this many iterations are not worth reordering for: such orbits
// end quickly wherever they sit in the batch.
constexpr int kLongOrbit = 256;
}  // namespace

void PointBatch::Grow() {
  const std::size_t grown = xs_.empty() ? 256 : xs_.size() * 2;
  for (auto* v : {&xs_, &ys_, &sortedXs_, &sortedYs_}) v->resize(grown);
  for (auto* v : {&hints_, &counts_, &order_, &sortedCounts_}) v->resize(grown);
  for (auto* v : {&fracs_, &shades_, &sortedFracs_, &sortedShades_}) v->resize(grown);
}

void PointBatch::Evaluate(const FrameView& view, int maxIt, Complex2 colStep, Complex2 rowStep) {
  if (maxHint_ >= kLongOrbit) {
    EvaluateLongestFirst(view, maxIt, colStep, rowStep);
    return;
  }
  EvaluatePointBatch(*view.evaluator, xs_.data(), ys_.data(), size_, maxIt, view.code, view.julia,
                     colStep, rowStep, counts_.data(), fracs_.data(), shades_.data());
}

void PointBatch::EvaluateLongestFirst(const FrameView& view, int maxIt, Complex2 colStep,
                                      Complex2 rowStep) {
  // Counting sort on the hint's binary magnitude, longest first: linear in
  // the batch, and close enough to a full sort for scheduling lanes.
  constexpr int kBuckets = 33;
  std::array<int, kBuckets + 1> start{};
  auto bucket = [](int hint) {
    return kBuckets - 1 - (hint > 0 ? std::bit_width(static_cast<unsigned>(hint)) : 0);
  };
  for (int i = 0; i < size_; ++i) ++start[bucket(hints_[i]) + 1];
  for (int b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
  for (int i = 0; i < size_; ++i) {
    const int at = start[bucket(hints_[i])]++;
    order_[at] = i;
    sortedXs_[at] = xs_[i];
    sortedYs_[at] = ys_[i];
  }
  EvaluatePointBatch(*view.evaluator, sortedXs_.data(), sortedYs_.data(), size_, maxIt, view.code,
                     view.julia, colStep, rowStep, sortedCounts_.data(), sortedFracs_.data(),
                     sortedShades_.data());
  for (int at = 0; at < size_; ++at) {
    const int i = order_[at];
    counts_[i] = sortedCounts_[at];
    fracs_[i] = sortedFracs_[at];
    shades_[i] = sortedShades_[at];
  }
}
