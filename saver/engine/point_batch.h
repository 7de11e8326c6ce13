#pragma once
#include <vector>

#include "engine/frame_view.h"

// Points evaluated together so the kernel can keep its vector lanes busy.
// Every result equals EvaluatePoint of that point alone. The buffers grow to
// the largest batch once and are reused, so the walk allocates nothing per
// pixel.
//
// The points go to the kernel in the order they were added. Handing the
// orbits expected to be longest over first (from the coarse passes'
// estimates) was tried: the kernel packs its live lanes into fewer vectors
// as a batch runs out, and the reordering cost more than the fuller lanes
// saved, at every batch size the callers use.
class PointBatch {
 public:
  void Clear() { size_ = 0; }
  int Size() const { return size_; }
  void Add(Complex2 point) {
    if (size_ == static_cast<int>(xs_.size())) Grow();
    xs_[size_] = point.re;
    ys_[size_] = point.im;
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

  int size_ = 0;
  std::vector<double> xs_, ys_;
  std::vector<int> counts_;
  std::vector<float> fracs_, shades_;
};
