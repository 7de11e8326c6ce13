/*
 * Grows a batch's five parallel arrays in step, because Add tests only xs_ for room, and passes
 * the first size_ points to the kernel in one call.
 */
#include "engine/point_batch.h"

#include "engine/escape_batch.h"

void PointBatch::Grow() {
  const std::size_t grown = xs_.empty() ? 256 : xs_.size() * 2;
  for (auto* v : {&xs_, &ys_}) v->resize(grown);
  counts_.resize(grown);
  for (auto* v : {&fracs_, &shades_}) v->resize(grown);
}

void PointBatch::Evaluate(const FrameView& view, int maxIt, Complex2 colStep, Complex2 rowStep) {
  EvaluatePointBatch(*view.evaluator, xs_.data(), ys_.data(), size_, maxIt, view.code, view.julia,
                     colStep, rowStep, counts_.data(), fracs_.data(), shades_.data());
}
