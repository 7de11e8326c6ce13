/*
 * Estimates the memory for a window size and carries computed cells from old planes into resized
 * ones, so that the overlap need not be computed again.
 */
#include "app/plane_resize.h"

#include <algorithm>
#include <cstdlib>

#include "engine/pixel_buffers.h"

namespace {

// The shift of one dimension, limited to how much that side changed.
int LimitedShift(int shift, int oldSize, int newSize) {
  // Going from 800 to 1000 limits a shift of 300 to 200; an unchanged side allows no shift.
  const int change = std::abs(newSize - oldSize);
  return std::clamp(shift, -change, change);
}

}  // namespace

// Works in 64 bits from the start so large sizes do not overflow, and counts negative sides as
// zero. The sum is 25 bytes per cell, 6156 per column and 272 fixed.
std::uint64_t WindowBufferBytes(int width, int height) {
  const std::uint64_t w = width > 0 ? static_cast<std::uint64_t>(width) : 0;
  const std::uint64_t h = height > 0 ? static_cast<std::uint64_t>(height) : 0;
  const std::uint64_t cells = w * h;
  return 4 * ((h + 3) * w + 32)  // iteration plane
         + cells + 16            // coverage
         + 2 * 4 * (cells + 16)  // smoothing and shading
         + 3 * 4 * cells         // frame, refined and cached pictures
         + 4 * w * 1536;         // sampling buffer
}

void CopyOverlappingCells(const PixelBuffers& from, PixelBuffers& to, int dx, int dy) {
  if (from.Empty() || to.Empty()) return;
  dx = LimitedShift(dx, from.width, to.width);
  dy = LimitedShift(dy, from.height, to.height);
  // A positive shift moves the start in the target, a negative one the start in the source.
  // Shrinking from 800 to 700 with dx = -50 reads from column 50 and copies min(750, 700) = 700
  // columns.
  const int toX = std::max(dx, 0);
  const int toY = std::max(dy, 0);
  const int fromX = std::max(-dx, 0);
  const int fromY = std::max(-dy, 0);
  const int columns = std::min(from.width - fromX, to.width - toX);
  const int rows = std::min(from.height - fromY, to.height - toY);
  // The four planes are copied with the same indices so each cell's values stay together. Target
  // cells outside the overlap keep what they held.
  for (int y = 0; y < rows; ++y) {
    const std::size_t src = from.Index(fromX, y + fromY);
    const std::size_t dst = to.Index(toX, y + toY);
    std::copy_n(from.iteration.begin() + src, columns, to.iteration.begin() + dst);
    std::copy_n(from.smoothing.begin() + src, columns, to.smoothing.begin() + dst);
    std::copy_n(from.shading.begin() + src, columns, to.shading.begin() + dst);
    std::copy_n(from.coverage.begin() + src, columns, to.coverage.begin() + dst);
  }
}
