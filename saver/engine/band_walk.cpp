/*
 * Integer row arithmetic without state of its own: the split functions choose where a band is cut,
 * FirstGridRow gives a coarse walk its first row and NextRow the later ones.
 */
#include "engine/band_walk.h"

#include <algorithm>
#include <cstdlib>

int SplitRow(int y, int yEnd, int step) {
  const int lo = std::min(y, yEnd);
  const int hi = std::max(y, yEnd);
  int mid = (y + yEnd) / 2;
  const int s = std::max(step, 1);
  if (s > 1) {
    const int m = ((mid + s + 1) / s) * s;
    if (lo < m && m < hi && hi - lo > s) mid = m;
  }
  return mid;
}

int LatticeSplitRow(int first, int last, int step, int origin) {
  const int s = std::max(step, 1);
  const int mid = first + (last - first + 1) / 2;
  // The double remainder stays non-negative when mid is less than origin. Rows 0..99, step 8,
  // origin 3: mid 50, below 43, and the candidate 51 wins.
  const int below = mid - ((mid - origin) % s + s) % s;  // lattice row at or above mid
  int best = -1;
  for (const int row : {below, below + s}) {
    if (row <= first || row > last) continue;
    if (best < 0 || std::abs(row - mid) < std::abs(best - mid)) best = row;
  }
  return best;
}

NextRowResult NextRow(int y, int dir, int n, bool coarse, int gy, int yEnd, int H) {
  if (dir > 0) {
    y += n;
    if (coarse && (y + n - gy) % n != 0) {
      // Pulls an off-grid row onto the grid: from row 0 with n 8 and gy 3, y is 8, then (11 / 8 -
      // 1) * 8 + 3 = 3.
      y = ((gy + y) / n - 1) * n + gy;
      if (y < 0) y = 0;
    }
    if (y > yEnd) return {y, true};
    if (y > H - 1) y = H - 1;
    return {y, false};
  }
  y -= n;
  if (coarse && (y + n - gy) % n != 0 && y > -n) {
    y = ((y + (gy + n) % n) / n + 1) * n + gy;
    if (y < 0) y = 0;
  }
  if (y < yEnd) return {y, true};
  while (y > H - 1) y -= n;
  return {y, false};
}

int FirstGridRow(int y, int dir, int n, int gy) {
  if (n <= 1) return y;
  const int offset = ((y - gy) % n + n) % n;  // rows below the grid row at or above y
  if (offset == 0) return y;
  // Row 10, n 8, gy 3: offset 7, so 3 going up and 11 going down.
  return dir < 0 ? y - offset : y - offset + n;
}
