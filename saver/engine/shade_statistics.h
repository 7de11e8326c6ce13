#pragma once
#include <atomic>

// Frame-wide light statistics of the surface shade. Every worker raises the
// maximum raw light level without a lock (a lost update only lowers the
// normaliser's denominator a little for one frame); the frame start clears it
// and the iteration-range sampling turns it into the normaliser.
struct ShadeStatistics {
  std::atomic<double> maxRawLight{0.0};
  std::atomic<double> lightNormaliser{1.0};

  // Called by ResetFrame.
  void ResetFrame() { maxRawLight.store(0.0, std::memory_order_relaxed); }

  void RaiseMaxRawLight(double light) {
    if (light > maxRawLight.load(std::memory_order_relaxed))
      maxRawLight.store(light, std::memory_order_relaxed);
  }

  // Called by SampleCountRange: 1 / the maximum so far, or 1 when none.
  void UpdateNormaliser() {
    const double m = maxRawLight.load(std::memory_order_relaxed);
    lightNormaliser.store(m > 0.0 ? 1.0 / m : 1.0, std::memory_order_relaxed);
  }

  double Normaliser() const { return lightNormaliser.load(std::memory_order_relaxed); }
};
