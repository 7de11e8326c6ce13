#include "engine/point_batch.h"

#include "engine/escape_batch.h"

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
  EvaluatePointBatch(*view.evaluator, xs_.data(), ys_.data(), size_, maxIt, view.code,
                     view.julia, colStep, rowStep, counts_.data(), fracs_.data(),
                     shades_.data());
}
