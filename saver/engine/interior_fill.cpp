#include "engine/interior_fill.h"

#include <algorithm>
#include <cstdlib>

#include "engine/point_evaluation.h"

namespace {

// Border cells are evaluated this many at a time: enough to fill the
// kernel's vector lanes, few enough that a border failing early wastes
// little work on cells past the failure.
constexpr int kBorderChunk = 8;

struct BorderCell {
  int x;
  int y;
};

// Checks the cells in order: an exact cell keeps its stored count, any other
// is evaluated and stored as exact. Returns false at the first cell whose
// count is not inside; cells after it are not stored.
bool BorderIsInside(const FrameView& view, PointBatch& scratch, const BorderCell* cells, int n) {
  PixelBuffers& planes = *view.planes;
  int pending[kBorderChunk];
  for (int start = 0; start < n;) {
    // Collect the next chunk of cells needing evaluation, stopping early at
    // an exact cell that is already known not to be inside.
    scratch.Clear();
    int end = start;
    int evaluated = 0;
    bool knownOutside = false;
    while (end < n && evaluated < kBorderChunk) {
      const std::size_t index = planes.Index(cells[end].x, cells[end].y);
      const std::uint32_t cell = LoadCell(planes.iteration[index]);
      if (IsExactState(CellState(cell))) {
        if (CellCount(cell) != 0) {
          knownOutside = true;
          break;
        }
      } else {
        pending[evaluated++] = end;
        scratch.Add(view.Point(cells[end].x, cells[end].y));
      }
      ++end;
    }
    if (evaluated > 0) scratch.Evaluate(view, view.limit, view.steps.column, view.steps.row);
    for (int k = 0; k < evaluated; ++k) {
      const BorderCell c = cells[pending[k]];
      const int count = scratch.Count(k);
      const std::uint32_t stored = count >= view.limit ? 0u : static_cast<std::uint32_t>(count);
      StoreResult(planes, c.x, c.y, PackCell(stored, kStateExact), scratch.Frac(k),
                  scratch.Shade(k));
      if (stored != 0) return false;
    }
    if (knownOutside) return false;
    start = end;
  }
  return true;
}

}  // namespace

bool EndsInteriorBoxRow(int x, int y, int dir, int gx, int gy, int W, int H) {
  constexpr int S = kInteriorBoxSide;
  const auto onLattice = [](int v, int origin) { return ((v - origin) % S + S) % S == 0; };
  const int x0 = x - (S - 1);
  if (x0 < 0 || x >= W || !onLattice(x0, gx)) return false;
  if (dir > 0) return y + (S - 1) < H && y >= 0 && onLattice(y, gy);
  return y - (S - 1) >= 0 && y < H && onLattice(y - (S - 1), gy);
}

bool FillInteriorBox(const FrameView& view, PointBatch& scratch, int x0, int y0, int dir, int S) {
  return FillInteriorBox(view, scratch, x0, y0, dir, S, dir > 0 ? view.planes->height - 1 : 0);
}

bool FillInteriorBox(const FrameView& view, PointBatch& scratch, int x0, int y0, int dir, int S,
                     int lastRow) {
  PixelBuffers& planes = *view.planes;
  const int W = planes.width;
  const int H = planes.height;
  const int xEnd = std::min(W, x0 + S);
  const int yFar =
      dir > 0 ? std::min({H, y0 + S, lastRow + 1}) : std::max({0, y0 - S, lastRow - 1});
  if (std::abs(yFar - y0) <= 2 || xEnd - x0 <= 2) return false;
  if (x0 < 0 || S > kInteriorBoxSide) return false;  // the border buffer holds side 24

  // Row y0 must be exact and inside; note whether the next row needs work.
  const int yNext = y0 + dir;
  bool nextNeedsWork = false;
  bool rowFailed = false;
  for (int x = x0; x < xEnd; ++x) {
    const std::uint32_t cell = LoadCell(planes.iteration[planes.Index(x, y0)]);
    if (!IsExactState(CellState(cell)) || CellCount(cell) != 0) {
      rowFailed = true;
      break;
    }
    const std::uint8_t next = CellState(LoadCell(planes.iteration[planes.Index(x, yNext)]));
    if (next == kStateNotComputed || (next & (kStateExact | kStateChecked | kStateFinal)) == 0)
      nextNeedsWork = true;
  }
  if (!nextNeedsWork) return true;
  if (rowFailed) return false;

  const int yF = yFar - dir;
  BorderCell cells[2 * kInteriorBoxSide + 2 * kInteriorBoxSide];
  const int maxCells = static_cast<int>(sizeof cells / sizeof cells[0]);

  // The far row.
  int n = 0;
  for (int x = x0; x < xEnd && n < maxCells; ++x) cells[n++] = {x, yF};
  if (!BorderIsInside(view, scratch, cells, n)) return false;

  // The two side columns, x0 first, strictly between row y0 + dir and yF.
  n = 0;
  for (const int x : {x0, xEnd - 1}) {
    for (int y = yNext + dir; y != yF && n < maxCells; y += dir) cells[n++] = {x, y};
  }
  if (!BorderIsInside(view, scratch, cells, n)) return false;

  for (int y = yNext + dir; y != yF; y += dir) {
    for (int x = x0 + 1; x <= xEnd - 2; ++x) {
      StorePlanes(planes, planes.Index(x, y), PackCell(0, kStateFinal), 0.0f, kInsideShade);
    }
  }
  return true;
}
