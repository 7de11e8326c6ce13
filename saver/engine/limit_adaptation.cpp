#include "engine/limit_adaptation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/point_evaluation.h"
#include "maths/lane_maths.h"

bool SampleCountRange(const FrameView& view, ShadeStatistics& statistics, RenderHost& host,
                      int& lowest, int& highest) {
  if (view.planes == nullptr || view.planes->Empty()) return false;
  const PixelBuffers& planes = *view.planes;
  const int W = planes.width;
  const int H = planes.height;
  const int nx = std::min(W, 240);
  const int ny = std::min(H, 240);
  const double sx = static_cast<double>(W) / nx;
  const double sy = static_cast<double>(H) / ny;
  // Grid steps are the pixel steps times W / nx and H / ny; the neighbour
  // distances handed to the shade are those grid steps scaled once more.
  const Complex2 gridCol{view.steps.column.re * sx, view.steps.column.im * sx};
  const Complex2 gridRow{view.steps.row.re * sy, view.steps.row.im * sy};
  const Complex2 nearCol{gridCol.re * sx, gridCol.im * sx};
  const Complex2 nearRow{gridRow.re * sy, gridRow.im * sy};
  const int maxIt = view.limit + view.settings->IterationRange;

  int low = 1000000;
  int high = 0;
  bool shuttingDown = false;
  for (int i = 0; i < nx && !shuttingDown; ++i) {
    const double px = i * sx;
    const int cx = static_cast<int>(px + 0.5);
    for (int j = 0; j < ny; ++j) {
      const double py = j * sy;
      const int cy = static_cast<int>(py + 0.5);
      const std::uint32_t cell = planes.iteration[planes.Index(cx, cy)];
      const std::uint8_t state = CellState(cell);
      int count;
      if (state != kStateNotComputed && (state & 0x7D) != 0) {
        count = CellCount(cell) == 0 ? view.limit : static_cast<int>(CellCount(cell));
      } else {
        const Complex2 p = PixelToComplex(view.location, view.steps, px, py);
        float frac, shade;
        count = EvaluatePoint(*view.evaluator, p.re, p.im, maxIt, view.code, view.julia, &frac,
                              &shade, nearCol, nearRow);
      }
      low = std::min(low, count);
      high = std::max(high, count);
    }
    // Once per column of samples: the host is never asked per point.
    shuttingDown = host.ShuttingDown();
  }
  lowest = low;
  highest = high;
  statistics.NormaliseToMaxRawLight();
  return !shuttingDown;
}

int ChooseLimit(int& lastLowest, int lowest, int range, double zoom, bool julia,
                int maxIterations) {
  if (lowest == -1) lowest = lastLowest;
  lastLowest = lowest;
  if (!julia) {
    const double zoomTerm = std::min(300.0 / maths::Pow(zoom, 0.65), 15728640.0);
    range = std::min(range, static_cast<int>(zoomTerm));
  }
  return static_cast<int>(
      std::min<long long>(maxIterations, static_cast<long long>(lowest) + range));
}

void DecideRetiredRows(PixelBuffers& planes, int oldLimit, int newLimit,
                       std::vector<std::uint8_t>& retire, int first, int last) {
  const int W = planes.width;
  for (int y = first; y <= last; ++y) {
    for (int x = 0; x < W; ++x) {
      const std::size_t i = planes.Index(x, y);
      const std::uint32_t cell = planes.iteration[i];
      const std::uint8_t state = CellState(cell);
      const std::uint32_t count = CellCount(cell);
      std::uint8_t goes = 0;
      if (newLimit < oldLimit) {
        if (IsExactState(state) && count >= static_cast<std::uint32_t>(newLimit) &&
            count <= static_cast<std::uint32_t>(oldLimit))
          goes = 1;
      } else if (state != kStateNotComputed && count == 0) {
        goes = 1;  // inside under the old limit: may escape now
      } else if (state == kStateChecked || state == kStateFinal) {
        planes.iteration[i] = PackCell(count, kStateStale);
        planes.coverage[i] = 255;
      }
      retire[i] = goes;
    }
  }
}

namespace {

std::uint64_t EightAt(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether none of cells x .. x + 7 of a row, the cells above and below
// them, and cells x - 1 and x + 8 of the row is noted (x + 8 < width).
bool NoneInEight(const std::uint8_t* row, const std::uint8_t* above, const std::uint8_t* below,
                 int x) {
  std::uint64_t any = EightAt(row + x) | row[x + 8] | (x > 0 ? row[x - 1] : 0);
  if (above != nullptr) any |= EightAt(above + x);
  if (below != nullptr) any |= EightAt(below + x);
  return any == 0;
}

}  // namespace

void ResetRetiredRows(PixelBuffers& planes, const std::vector<std::uint8_t>& retire, int first,
                      int last) {
  const int W = planes.width;
  const int H = planes.height;
  const std::uint32_t reset = PackCell(0, kStateNotComputed);
  for (int y = first; y <= last; ++y) {
    const std::uint8_t* row = retire.data() + planes.Index(0, y);
    const std::uint8_t* above = y > 0 ? row - W : nullptr;
    const std::uint8_t* below = y < H - 1 ? row + W : nullptr;
    for (int x = 0; x < W; ++x) {
      // Most cells retire nothing: eight at a time are passed over when
      // none of them, nor a cell beside or above or below them, retired.
      if (x + 9 <= W && NoneInEight(row, above, below, x)) {
        x += 7;
        continue;
      }
      // A retired cell sends back itself and its four neighbours; a cell
      // looks for a retired one among those five places.
      const bool goes = row[x] != 0 || (x > 0 && row[x - 1] != 0) ||
                        (x < W - 1 && row[x + 1] != 0) || (above != nullptr && above[x] != 0) ||
                        (below != nullptr && below[x] != 0);
      if (!goes) continue;
      const std::size_t i = planes.Index(x, y);
      planes.iteration[i] = reset;
      planes.coverage[i] = 255;
    }
  }
}

void RetirePixels(PixelBuffers& planes, int oldLimit, int newLimit) {
  if (planes.Empty() || newLimit == oldLimit) return;
  std::vector<std::uint8_t> retire(static_cast<std::size_t>(planes.width) *
                                   static_cast<std::size_t>(planes.height));
  DecideRetiredRows(planes, oldLimit, newLimit, retire, 0, planes.height - 1);
  ResetRetiredRows(planes, retire, 0, planes.height - 1);
}
