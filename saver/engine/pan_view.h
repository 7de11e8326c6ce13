#pragma once
#include "engine/fractal_location.h"
#include "engine/pixel_buffers.h"

// Offset of the coarse grids, in [0, blockSize) on both axes. Moved with the
// picture's content so that anchors keep their place on a shifted picture.
struct GridOrigin {
  int gx = 0;
  int gy = 0;
};

// Moves the picture's content by (dx, dy) whole pixels: the corner moves so
// every pixel keeps the mapping, the planes scroll (when shiftPlanes) so
// already computed cells survive, and the grid origin follows. Cells with no
// source are cleared. Does nothing without planes or for (0, 0).
void PanView(FractalLocation& location, double referenceHeight, PixelBuffers* planes, int dx,
             int dy, bool shiftPlanes, int blockSize, GridOrigin& origin);
