#include "engine/pixel_buffers.h"

#include <algorithm>

#include "base/large_buffer.h"

namespace {

// The values of a cell nothing has computed yet.
constexpr std::uint32_t kFreshIteration = (std::uint32_t{kStateNotComputed} << 24);
constexpr float kFreshSmoothing = 0.0f;
constexpr float kFreshShading = -1.0f;
constexpr std::uint8_t kFreshCoverage = 255;

template <class T>
void FillSpan(std::vector<T>& plane, std::size_t begin, std::size_t end, T value) {
  end = std::min(end, plane.size());
  if (begin >= end) return;
  std::fill(plane.begin() + static_cast<std::ptrdiff_t>(begin),
            plane.begin() + static_cast<std::ptrdiff_t>(end), value);
}

}  // namespace

void PixelBuffers::Resize(int w, int h) {
  width = w > 0 ? w : 0;
  height = h > 0 ? h : 0;
  const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Spare room as the window side allocates it: three rows and 32 cells for
  // the iteration plane, 16 cells for the others.
  AssignLarge(iteration, cells + 3 * static_cast<std::size_t>(width) + 32, kFreshIteration);
  AssignLarge(smoothing, cells + 16, kFreshSmoothing);
  AssignLarge(shading, cells + 16, kFreshShading);
  AssignLarge(coverage, cells + 16, kFreshCoverage);
}

void PixelBuffers::ResetCells(std::size_t begin, std::size_t end) {
  FillSpan(iteration, begin, end, kFreshIteration);
  FillSpan(smoothing, begin, end, kFreshSmoothing);
  FillSpan(shading, begin, end, kFreshShading);
  FillSpan(coverage, begin, end, kFreshCoverage);
}
