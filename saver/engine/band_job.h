#pragma once

// Walk states of a band.
inline constexpr int kBandRefining = 0;  // coarse grids, then every cell
inline constexpr int kBandAntialiasing = 1;
inline constexpr int kBandDone = 2;

// One horizontal band of the frame and where its walk stands. Bands own
// disjoint rows; a band that finishes early takes over half of another.
struct BandJob {
  int x = 0;         // next column to visit
  int y = 0;         // current row
  int yEnd = 0;      // last row in the direction of travel (inclusive)
  int finished = 0;  // 1 when the walk has passed yEnd (it then waits for the pass to end)
  int state = kBandRefining;
  int dir = 1;          // +1 rows downwards, -1 upwards
  int gridStep = 0;     // coarse grid side in the refining state; 0 = every cell
  int interiorRun = 0;  // consecutive inside cells on the current row
  int bandDir = 1;      // the band's own direction and rows, to restart a pass
  int bandStart = 0;
  int bandEnd = 0;
  int sliceMs = 30;  // time slice of the next RenderBand call
};
