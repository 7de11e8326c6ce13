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

// Cells near a band's edge can be written by the neighbouring band's coarse
// fill, antialiasing and interior fill while their owner reads them. Those
// accesses go through relaxed atomic references: on the targets we build for
// they are plain loads and stores, but they make the overlap well defined
// (each cell value is read or written whole; the last writer wins).
template <class T>
inline T LoadCell(const T& cell) {
  return std::atomic_ref<T>(const_cast<T&>(cell)).load(std::memory_order_relaxed);
}
template <class T>
inline void StoreCell(T& cell, T value) {
  std::atomic_ref<T>(cell).store(value, std::memory_order_relaxed);
}

// Writes the three planes of an evaluated cell.
inline void StoreResult(PixelBuffers& planes, std::size_t index, std::uint32_t cell, float frac,
                        float shade) {
  StoreCell(planes.iteration[index], cell);
  StoreCell(planes.smoothing[index], frac);
  StoreCell(planes.shading[index], shade);
}

inline bool IsExactState(std::uint8_t state) {
  return state == kStateExact || state == kStateChecked || state == kStateFinal;
}
