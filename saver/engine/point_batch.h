#pragma once
#include <vector>

#include "engine/frame_view.h"

// Points evaluated together so the kernel can keep its vector lanes busy.
// Every result equals EvaluatePoint of that point alone. The buffers grow to
// the largest batch once and are reused, so the walk allocates nothing per
// pixel.
//
// A point may carry a hint: the iteration count it is expected to take (for
// example the estimate a coarse pass left in its cell). The kernel refills a
// vector lane with the next point as soon as an orbit ends, so a batch ends
// when its last long orbits do; handing the longest orbits over first keeps
// the lanes full until the end. The order never changes a result.
class PointBatch {
 public:
  void Clear() {
    size_ = 0;
    maxHint_ = 0;
  }
  int Size() const { return size_; }
  void Add(Complex2 point, int hint = 0) {
    if (size_ == static_cast<int>(xs_.size())) Grow();
    xs_[size_] = point.re;
    ys_[size_] = point.im;
    hints_[size_] = hint;
    if (hint > maxHint_) maxHint_ = hint;
    ++size_;
  }

  // Evaluates every point with the view's map, form and the given limit,
  // frac and shade requested, neighbour distances colStep and rowStep.
  void Evaluate(const FrameView& view, int maxIt, Complex2 colStep, Complex2 rowStep);

  Complex2 Point(int i) const { return {xs_[i], ys_[i]}; }
  int Count(int i) const { return counts_[i]; }
  float Frac(int i) const { return fracs_[i]; }
  float Shade(int i) const { return shades_[i]; }

 private:
  void Grow();
  void EvaluateLongestFirst(const FrameView& view, int maxIt, Complex2 colStep, Complex2 rowStep);

  int size_ = 0;
  int maxHint_ = 0;
  std::vector<double> xs_, ys_;
  std::vector<int> hints_;
  std::vector<int> counts_;
  std::vector<float> fracs_, shades_;
  // The batch reordered by hint, and where each of its points came from.
  std::vector<int> order_;
  std::vector<double> sortedXs_, sortedYs_;
  std::vector<int> sortedCounts_;
  std::vector<float> sortedFracs_, sortedShades_;
};
