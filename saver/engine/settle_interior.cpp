/*
 * Works on cells of count 0 in two steps. SettleInteriorRows turns surrounded exact cells into
 * filled ones and collects the filled cells that lack such surroundings. RepairFilledEdges starts
 * from that list alone, so settling comes first, and it spreads only through cells that turn out
 * to escape.
 */
#include "engine/settle_interior.h"

#include <algorithm>

#include "engine/frame_view.h"
#include "engine/point_evaluation.h"

namespace {

bool Inside(const PixelBuffers& planes, std::size_t index) {
  const std::uint32_t cell = LoadCell(planes.iteration[index]);
  return CellCount(cell) == 0 && IsExactState(CellState(cell));
}

// Compares the whole cell, so a supersampled cell, which is also kStateFinal, does not match when
// its count is above 0.
bool Filled(std::uint32_t cell) { return cell == PackCell(0, kStateFinal); }

// Whether every neighbour of (x, y) in the image is inside.
bool Surrounded(const PixelBuffers& planes, int x, int y) {
  // Clamping leaves out neighbours beyond the image: for (0, 0) only columns 0..1 and rows 0..1
  // are read, the cell itself among them.
  const int top = std::max(y - 1, 0);
  const int bottom = std::min(y + 1, planes.height - 1);
  const int left = std::max(x - 1, 0);
  const int right = std::min(x + 1, planes.width - 1);
  for (int ny = top; ny <= bottom; ++ny) {
    for (int nx = left; nx <= right; ++nx) {
      if (!Inside(planes, planes.Index(nx, ny))) return false;
    }
  }
  return true;
}

}  // namespace

void SettleInteriorRows(PixelBuffers& planes, int first, int last,
                        std::vector<std::size_t>& edges) {
  first = std::max(first, 0);
  last = std::min(last, planes.height - 1);
  for (int y = first; y <= last; ++y) {
    for (int x = 0; x < planes.width; ++x) {
      const std::size_t index = planes.Index(x, y);
      const std::uint32_t cell = LoadCell(planes.iteration[index]);
      if (cell == PackCell(0, kStateExact)) {
        if (Surrounded(planes, x, y))
          StorePlanes(planes, index, PackCell(0, kStateFinal), 0.0f, kInsideShade);
      } else if (Filled(cell) && !Surrounded(planes, x, y)) {
        edges.push_back(index);
      }
    }
  }
}

void RepairFilledEdges(const FrameView& view, PointBatch& scratch,
                       std::vector<std::size_t>& edges) {
  PixelBuffers& planes = *view.planes;
  const int W = planes.width;
  const int H = planes.height;
  std::vector<std::size_t> next;
  while (!edges.empty()) {
    // Two escaping cells can queue the same filled neighbour, and unique drops only adjacent
    // duplicates, hence the sort.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    scratch.Clear();
    for (const std::size_t index : edges) {
      // Undoes Index: with W = 640, cell 1300 is column 20, row 2.
      scratch.Add(view.Point(static_cast<int>(index % W), static_cast<int>(index / W)));
    }
    scratch.Evaluate(view, view.limit, view.steps.column, view.steps.row);
    next.clear();
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const std::size_t index = edges[k];
      const int count = scratch.Count(static_cast<int>(k));
      const std::uint32_t stored = count >= view.limit ? 0u : static_cast<std::uint32_t>(count);
      StorePlanes(planes, index, PackCell(stored, kStateExact), scratch.Frac(static_cast<int>(k)),
                  scratch.Shade(static_cast<int>(k)));
      // A cell confirmed inside gives no reason to doubt its neighbours, so the spread stops here.
      if (stored == 0) continue;
      const int x = static_cast<int>(index % W);
      const int y = static_cast<int>(index / W);
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, H - 1); ++ny) {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, W - 1); ++nx) {
          const std::size_t at = planes.Index(nx, ny);
          // A cell stored above is exact and no longer matches Filled, so it is not queued again
          // and the loop runs out.
          if (Filled(LoadCell(planes.iteration[at]))) next.push_back(at);
        }
      }
    }
    edges.swap(next);
  }
}
