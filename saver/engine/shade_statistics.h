#pragma once
#include <atomic>

// Light statistics of one frame, shared by every worker that shades points.
// The lit points raise the maximum raw light level; once the first coarse pass
// has been sampled the normaliser rescales later lights so that the brightest
// point of the frame reaches full light. Writes race between workers on
// purpose: a lost raise only makes the normaliser a little too large for one
// frame, so relaxed atomics are enough (and keep the races defined).
struct ShadeStatistics {
  std::atomic<double> maxRawLight{0.0};
  std::atomic<double> lightNormaliser{1.0};

  // A new frame starts: no point has been lit yet.
  void ResetFrame() { maxRawLight.store(0.0, std::memory_order_relaxed); }

  void RaiseMaxRawLight(double light) {
    double seen = maxRawLight.load(std::memory_order_relaxed);
    // Only a higher value writes, so the cache line stays shared once the
    // frame's brightest points have been seen.
    while (light > seen &&
           !maxRawLight.compare_exchange_weak(seen, light, std::memory_order_relaxed)) {
    }
  }

  double MaxRawLight() const { return maxRawLight.load(std::memory_order_relaxed); }
  double LightNormaliser() const { return lightNormaliser.load(std::memory_order_relaxed); }
  void SetLightNormaliser(double value) { lightNormaliser.store(value, std::memory_order_relaxed); }

  // The normaliser the sampling of the iteration range sets: 1 / the maximum
  // raw light so far, or 1 when nothing has been lit (a frame without light,
  // or one whose samples were all inside).
  void NormaliseToMaxRawLight() {
    const double m = MaxRawLight();
    SetLightNormaliser(m > 0.0 ? 1.0 / m : 1.0);
  }
};
