#pragma once
#include <atomic>
#include <cstdint>

#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"
#include "engine/pixel_buffers.h"
#include "engine/render_settings.h"
#include "engine/texture_settings.h"

// One consistent view of the frame for a rendering slice: the location's
// values, the pixel steps and the planes. The window side changes the
// location only between slices, so the workers copy nothing else.
struct FrameView {
  PixelBuffers* planes = nullptr;
  const EscapeEvaluator* evaluator = nullptr;
  const RenderSettings* settings = nullptr;
  const TextureSettings* texture = nullptr;
  FractalLocation location;
  PixelSteps steps{};
  int limit = 128;  // the location's Limit
  int code = 0;
  bool julia = false;

  Complex2 Point(int x, int y) const {
    return PixelToComplex(location, steps, static_cast<double>(x), static_cast<double>(y));
  }
};

FrameView MakeFrameView(PixelBuffers* planes, const EscapeEvaluator& evaluator,
                        const FractalLocation& location, double referenceHeight,
                        const RenderSettings& settings, const TextureSettings& texture);

// During a slice each cell has one writer: bands write only their own rows
// (a coarse block below an anchor row is written by that anchor's band
// alone, see band_walk.h), and the antialiasing pass decides from a copy of
// the planes (antialias_plan.h). The planes are still read and written
// through relaxed atomic references, which are plain loads and stores on our
// targets, so that a read of a cell a slice has not yet reached is well
// defined whatever the caller does between slices.
template <class T>
inline T LoadCell(const T& cell) {
  return std::atomic_ref<T>(const_cast<T&>(cell)).load(std::memory_order_relaxed);
}
template <class T>
inline void StoreCell(T& cell, T value) {
  std::atomic_ref<T>(cell).store(value, std::memory_order_relaxed);
}

inline void StorePlanes(PixelBuffers& planes, std::size_t index, std::uint32_t cell, float frac,
                        float shade) {
  StoreCell(planes.iteration[index], cell);
  StoreCell(planes.smoothing[index], frac);
  StoreCell(planes.shading[index], shade);
}

// Writes the three planes of an evaluated cell.
inline void StoreResult(PixelBuffers& planes, int x, int y, std::uint32_t cell, float frac,
                        float shade) {
  StorePlanes(planes, planes.Index(x, y), cell, frac, shade);
}

// The same for a supersampled cell, with its coverage.
inline void StoreResult(PixelBuffers& planes, int x, int y, std::uint32_t cell, float frac,
                        float shade, std::uint8_t coverage) {
  const std::size_t i = planes.Index(x, y);
  StorePlanes(planes, i, cell, frac, shade);
  StoreCell(planes.coverage[i], coverage);
}

inline bool IsExactState(std::uint8_t state) {
  return state == kStateExact || state == kStateChecked || state == kStateFinal;
}
