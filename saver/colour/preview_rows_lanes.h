#pragma once
// The transform previews' source indices written once over a lane set: L::W
// lanes of doubles (L::D) and of 32-bit integers (L::I). Included by one unit
// per instruction set, inside its target pragma. A lane off the picture
// gets row -1 and column width - 1 before the conversion to integers, so its
// index comes out as -1. Every lane takes the
// operations of the per-pixel form in its order (no contraction), so the
// indices are the same in every mode.
#include <cstdint>
#include <cstring>

#include "colour/preview_rows.h"

namespace preview_lanes {

// The cell indices of one vector of source positions.
template <class L>
inline typename L::I CellsOf(int width, typename L::D row, typename L::D col, double h, double w,
                             typename L::D zero) {
  using D = typename L::D;
  using I = typename L::I;
  const auto inside = (row > -1.0) & (row < h) & (col > -1.0) & (col < w);
  const D r = inside ? row : zero - 1.0;
  const D c = inside ? col : zero + (w - 1.0);
  return __builtin_convertvector(r, I) * width + __builtin_convertvector(c, I);
}

// Columns x0.. of row y in whole vectors, each vector's cells handed to
// emit(cells, offset from x0); returns how many columns were done.
template <class L, class Emit>
int WholeVectors(const PreviewMap& m, int y, int x0, int n, Emit emit) {
  using D = typename L::D;
  constexpr int W = L::W;
  D lane;
  for (int i = 0; i < W; ++i) lane[i] = static_cast<double>(i);
  const double w = static_cast<double>(m.width);
  const double h = static_cast<double>(m.height);
  const D zero = lane * 0.0;
  int done = 0;
  if (m.rotate) {
    const double dy = static_cast<double>(y - m.cy);
    const double dyCos = dy * m.ca;
    const double dySin = dy * m.sa;
    const double cy = static_cast<double>(m.cy);
    const double cx = static_cast<double>(m.cx);
    for (; done + W <= n; done += W) {
      const D dx = lane + static_cast<double>(x0 + done - m.cx);
      const D row = dx * m.sa + 0.5 + dyCos + cy;
      const D col = dx * m.ca + 0.5 - dySin + cx;
      emit(CellsOf<L>(m.width, row, col, h, w, zero), done);
    }
    return done;
  }
  const double yd = static_cast<double>(y);
  const double yTurn = yd - m.turnY;
  const double yTurnSin = yTurn * m.sa;
  const double yTurnCos = yTurn * m.ca;
  for (; done + W <= n; done += W) {
    const D x = lane + static_cast<double>(x0 + done);
    D px = x;
    D py = zero + yd;
    if (m.turned) {
      const D xTurn = x - m.turnX;
      px = xTurn * m.ca - yTurnSin + m.turnX;
      py = xTurn * m.sa + yTurnCos + m.turnY;
    }
    const D col = (px - m.zoomX) * m.scale + m.zoomX + 0.5;
    const D row = (py - m.fromTop) * m.scale + m.fromTop + 0.5;
    emit(CellsOf<L>(m.width, row, col, h, w, zero), done);
  }
  return done;
}

template <class L>
int SourcesWholeVectors(const PreviewMap& m, int y, int x0, int n, std::int32_t* index) {
  return WholeVectors<L>(m, y, x0, n, [index](typename L::I cells, int at) {
    std::memcpy(index + at, &cells, sizeof cells);
  });
}

}  // namespace preview_lanes
