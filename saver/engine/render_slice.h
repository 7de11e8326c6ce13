#pragma once

// What one RenderTick may spend. The renderer does not know what the
// program is doing (a zoom, a drag, the slideshow); the caller does, and
// chooses the slice for it.
struct RenderSlice {
  static constexpr int kDefaultMs = 30;
  static constexpr int kDefaultBatchCells = 240;

  int ms = kDefaultMs;  // every band stops once this much time has passed
  // Cells a band evaluates between two looks at the clock (the
  // antialiasing pass, where a cell costs a grid of samples, a quarter).
  int batchCells = kDefaultBatchCells;
};
