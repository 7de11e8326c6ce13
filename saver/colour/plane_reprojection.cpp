/*
 * Moves an already computed picture to a new place by resampling its per-pixel planes, so that a
 * turn or zoom has something to show. Both RotatePlanes and ZoomPlanes copy the old planes, then
 * walk the destination cells and fetch the nearest source cell for each, which leaves no holes
 * between moved cells. A moved cell keeps its count, while its state passes through
 * MovedCellState. The planes are rewritten in place, and planes that fail Usable are left
 * untouched.
 */
#include "colour/plane_reprojection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/pixel_buffers.h"
#include "maths/lane_maths.h"

namespace {

std::size_t Cells(const PixelBuffers& p) {
  return static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
}

// Every cell uncomputed, as at the start of a new frame.
void ClearPlanes(PixelBuffers& p) {
  const std::size_t n = Cells(p);
  std::fill_n(p.iteration.begin(), n, PackCell(0, kStateNotComputed));
  std::fill_n(p.smoothing.begin(), n, 0.0f);
  std::fill_n(p.shading.begin(), n, -1.0f);
  std::fill_n(p.coverage.begin(), n, static_cast<std::uint8_t>(255));
}

// Changes the state alone; the count survives so the cell can still be coloured.
inline std::uint32_t MovedCell(std::uint32_t cell) {
  return PackCell(CellCount(cell), MovedCellState(CellState(cell)));
}

// The vectors may be larger than the picture but not smaller, since the fills and copies here run
// over width x height cells without further checks.
bool Usable(const PixelBuffers& p) {
  const std::size_t n = Cells(p);
  return !p.Empty() && p.iteration.size() >= n && p.smoothing.size() >= n &&
         p.shading.size() >= n && p.coverage.size() >= n;
}

}  // namespace

// Applying this twice gives the same state as once, so a picture can be moved repeatedly.
unsigned char MovedCellState(unsigned char state) {
  if (state == kStateFineEstimate || state == kStateCoarseEstimate) return kStateCoarseEstimate;
  if (state == kStateNotComputed) return kStateNotComputed;
  return kStateStale;
}

void RotatePlanes(PixelBuffers& planes, double angle) {
  // A zero angle returns before anything is marked, so computed cells keep their states.
  if (angle == 0.0 || !Usable(planes)) return;
  const int w = planes.width;
  const int h = planes.height;
  const std::size_t n = Cells(planes);
  // Source and destination are the same planes; without these copies later cells would read ones
  // already cleared or moved.
  const std::vector<std::uint32_t> iteration(
      planes.iteration.begin(), planes.iteration.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<float> smoothing(planes.smoothing.begin(),
                                     planes.smoothing.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<float> shading(planes.shading.begin(),
                                   planes.shading.begin() + static_cast<std::ptrdiff_t>(n));
  ClearPlanes(planes);
  const double sa = maths::Sin(angle);
  const double ca = maths::Cos(angle);
  const int cx = w / 2;
  const int cy = h / 2;
  for (int j = 0; j < h; ++j) {
    const double dy = j - cy;
    for (int i = 0; i < w; ++i) {
      const double dx = i - cx;
      // The inverse turn, from destination back to source; the 0.5 makes the later truncation
      // round to the nearest cell. With sine 1 and cosine 0, the cell 10 right of the centre reads
      // the one 10 rows below it.
      const double rf = dx * sa + 0.5 + dy * ca + cy;
      const double cf = dx * ca + 0.5 - dy * sa + cx;
      // Sources in the three-cell border are never used.
      if (!(rf >= 3 && rf < h - 2 && cf >= 3 && cf < w - 2)) continue;
      const int r = static_cast<int>(rf);
      const int c = static_cast<int>(cf);
      if (r < 3 || r >= h - 2 || c < 3 || c >= w - 2) continue;
      const std::size_t from = planes.Index(c, r);
      // A cell a pan left uncomputed stays so: marked stale, its cleared
      // count would read as a computed count at the top of the range.
      if (CellState(iteration[from]) == kStateNotComputed) continue;
      const std::size_t to = planes.Index(i, j);
      planes.iteration[to] = MovedCell(iteration[from]);
      planes.smoothing[to] = smoothing[from];
      planes.shading[to] = shading[from];
    }
  }
}

void ZoomPlanes(PixelBuffers& planes, float x0, float y0, float x1, float y1, bool zoomIn,
                bool engineRunning) {
  if (!engineRunning || !Usable(planes)) return;
  const int w = planes.width;
  const int h = planes.height;
  const std::size_t n = Cells(planes);
  const std::vector<std::uint32_t> iteration(
      planes.iteration.begin(), planes.iteration.begin() + static_cast<std::ptrdiff_t>(n));
  const std::vector<float> shading(planes.shading.begin(),
                                   planes.shading.begin() + static_cast<std::ptrdiff_t>(n));
  const float lastRow = static_cast<float>(h - 1);
  if (!zoomIn) {
    ClearPlanes(planes);
    // Source cells per destination cell, above 1 when shrinking. With w = 800 and a rectangle from
    // 200 to 600 it is 2, so column 300 reads source column 200.
    const float sx = static_cast<float>(w) / (x1 - x0);
    const float sy = static_cast<float>(h) / (y1 - y0);
    float fy = 0.0f;
    const int jFirst = std::max(0, static_cast<int>(y0 + 0.5f));
    const int jEnd = std::min(h, static_cast<int>(y1));
    const int iFirst = std::max(0, static_cast<int>(x0 + 0.5f));
    const int iEnd = std::min(w, static_cast<int>(x1));
    // Rows or columns of the rectangle outside the picture still advance the
    // source position, so what lands inside stays where it belongs.
    for (int j = static_cast<int>(y0 + 0.5f); j < jFirst; ++j) fy = std::min(fy + sy, lastRow);
    for (int j = jFirst; j < jEnd; ++j) {
      float fx = 0.0f;
      for (int i = static_cast<int>(x0 + 0.5f); i < iFirst; ++i) fx += sx;
      const int row = std::min(static_cast<int>(fy + 0.5f), h - 1);
      for (int i = iFirst; i < iEnd; ++i) {
        // Unlike fy, fx is not capped while it grows, so the limit is applied here.
        const int col = std::min(static_cast<int>(fx + 0.5f), w - 1);
        const std::size_t from = planes.Index(col, row);
        const std::size_t to = planes.Index(i, j);
        planes.iteration[to] = MovedCell(iteration[from]);
        planes.coverage[to] = 255;
        planes.smoothing[to] = 0.0f;
        planes.shading[to] = shading[from];
        fx += sx;
      }
      fy = std::min(fy + sy, lastRow);
    }
    return;
  }
  // Source cells per destination cell, below 1 when enlarging: 200 to 600 over 800 columns gives
  // 0.5, so columns 0 and 1 both read source column 200. No clearing is needed because every cell
  // is written.
  const float stepY = (y1 - y0) / static_cast<float>(h);
  const float stepX = (x1 - x0) / static_cast<float>(w);
  float fy = y0;
  for (int j = 0; j < h; ++j) {
    float fx = x0;
    // Where the rectangle reaches outside the old picture, the edge row is repeated.
    const int row = std::clamp(static_cast<int>(fy), 0, h - 1);
    for (int i = 0; i < w; ++i) {
      const int col = std::clamp(static_cast<int>(fx), 0, w - 1);
      const std::size_t from = planes.Index(col, row);
      const std::size_t to = planes.Index(i, j);
      planes.iteration[to] = MovedCell(iteration[from]);
      planes.shading[to] = shading[from];
      fx += stepX;
    }
    fy = std::min(fy + stepY, lastRow);
  }
  // Smoothing is reset rather than moved, which is why no copy of it was taken above.
  std::fill_n(planes.coverage.begin(), n, static_cast<std::uint8_t>(255));
  std::fill_n(planes.smoothing.begin(), n, 0.0f);
}
