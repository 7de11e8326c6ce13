#pragma once

// The arithmetic of a band's walk over the rows and columns of the frame,
// written once for the frame start, the hand-over of half a band and every
// pass.
//
// On a coarse grid of side n, one visited cell (the anchor) stands for the
// n x n block below and right of it. Anchors sit on the grid that the origin
// (gx, gy) fixes, so the same cells are anchors however the rows are shared
// out between bands: a band starts each coarse pass on the grid row that
// covers its first row, and a band whose rows hold no grid row has nothing
// to visit in that pass (the block of the grid row above covers them).

// Row at which rows lo..hi (either order) are cut in two: their middle,
// moved onto the grid of side `step` when that keeps both parts non-empty.
int SplitRow(int y, int yEnd, int step);

// The row nearest the middle of first..last with first < row <= last that
// lies on the lattice of side `step` through row `origin`, or -1 when there
// is none. The every-cell pass cuts bands only there: the interior fill's
// squares sit on that lattice (interior_fill.h), so none straddles two
// bands and which squares are filled does not depend on how the rows are
// shared out.
int LatticeSplitRow(int first, int last, int step, int origin);

// The column after x on the walk's grid of side n (the first column of a
// row is 0, the later ones follow the origin's column gx).
inline int NextColumn(int x, int n, bool coarse, int gx) {
  x += n;
  if (coarse && (x + n - gx) % n != 0) {
    x = ((gx + x) / n - 1) * n + gx;
    if (x < 0) x += n;
  }
  return x;
}

// The row after y in direction dir, and whether that passes the band's last
// row yEnd. H is the image height.
struct NextRowResult {
  int y;
  bool finished;
};
NextRowResult NextRow(int y, int dir, int n, bool coarse, int gy, int yEnd, int H);

// The row a coarse walk of side n starts on when it is to cover row y onwards
// in direction dir: the grid row at or above y when walking upwards (its block
// reaches down to y), the grid row at or below y when walking downwards (the
// rows before it belong to the block of the grid row above).
int FirstGridRow(int y, int dir, int n, int gy);
