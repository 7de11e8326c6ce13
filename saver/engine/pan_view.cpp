#include "engine/pan_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "maths/lane_maths.h"

namespace {

// Cell (c, r) receives the old cell (c - dx, r - dy); rows are copied in the
// order that never overwrites a row still to be read.
template <class T>
void ShiftPlane(std::vector<T>& plane, int W, int H, int dx, int dy, T cleared) {
  const bool everything = std::abs(dx) >= W || std::abs(dy) >= H;
  auto row = [&](int r) { return plane.data() + static_cast<std::size_t>(r) * W; };
  auto shiftRow = [&](int r) {
    T* dest = row(r);
    const int src = r - dy;
    if (everything || src < 0 || src >= H) {
      std::fill(dest, dest + W, cleared);
      return;
    }
    const T* from = row(src);
    const int width = W - std::abs(dx);
    if (dx >= 0) {
      std::memmove(dest + dx, from, sizeof(T) * width);
      std::fill(dest, dest + dx, cleared);
    } else {
      std::memmove(dest, from - dx, sizeof(T) * width);
      std::fill(dest + width, dest + W, cleared);
    }
  };
  if (dy > 0) {
    for (int r = H - 1; r >= 0; --r) shiftRow(r);
  } else {
    for (int r = 0; r < H; ++r) shiftRow(r);
  }
}

}  // namespace

void PanView(FractalLocation& location, double referenceHeight, PixelBuffers* planes, int dx,
             int dy, bool shiftPlanes, int blockSize, GridOrigin& origin) {
  if (planes == nullptr || planes->Empty() || (dx == 0 && dy == 0)) return;
  const double s = location.Zoom / referenceHeight;
  const double c = maths::Cos(location.Rotate);
  const double n = maths::Sin(location.Rotate);
  location.AValue -= dx * s * c - dy * s * n;
  location.BValue -= dx * s * n + dy * s * c;

  if (shiftPlanes) {
    const int W = planes->width;
    const int H = planes->height;
    ShiftPlane<std::uint32_t>(planes->iteration, W, H, dx, dy, 0xFFFFFFFFu);
    ShiftPlane<std::uint8_t>(planes->coverage, W, H, dx, dy, 255);
    ShiftPlane<float>(planes->smoothing, W, H, dx, dy, 0.0f);
    ShiftPlane<float>(planes->shading, W, H, dx, dy, 0.0f);
  }

  // The +10000 keeps small negative moves positive; the final fold keeps the
  // origin in range for moves of any size.
  const int b = std::max(blockSize, 1);
  origin.gx = ((origin.gx + 10000 + dx) % b + b) % b;
  origin.gy = ((origin.gy + 10000 + dy) % b + b) % b;
}
