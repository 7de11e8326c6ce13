#include "engine/point_batch.h"

#include "engine/point_evaluation.h"

void PointBatch::Add(Complex2 point) {
  if (size_ == static_cast<int>(xs_.size())) {
    const std::size_t grown = xs_.empty() ? 256 : xs_.size() * 2;
    xs_.resize(grown);
    ys_.resize(grown);
    counts_.resize(grown);
    fracs_.resize(grown);
    shades_.resize(grown);
  }
  xs_[size_] = point.re;
  ys_[size_] = point.im;
  ++size_;
}

void PointBatch::Evaluate(const FrameView& view, int maxIt, Complex2 colStep, Complex2 rowStep) {
  for (int i = 0; i < size_; ++i) {
    counts_[i] = EvaluatePoint(*view.evaluator, xs_[i], ys_[i], maxIt, view.code, view.julia,
                               &fracs_[i], &shades_[i], colStep, rowStep);
  }
}
