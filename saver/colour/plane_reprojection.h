#pragma once

struct PixelBuffers;

// State of a cell moved to a new place: estimates stay coarse estimates,
// every other computed state becomes stale, uncomputed stays uncomputed.
unsigned char MovedCellState(unsigned char state);

// Turns the planes' contents by `angle` radians about the picture centre;
// moved cells become stale, the rest uncomputed.
void RotatePlanes(PixelBuffers& planes, double angle);

// zoomIn: stretches the rectangle (x0, y0)-(x1, y1) of the old picture over
// the whole new one; otherwise shrinks the whole old picture into that
// rectangle. Picture pixels, top row 0. Does nothing unless the engine runs.
void ZoomPlanes(PixelBuffers& planes, float x0, float y0, float x1, float y1, bool zoomIn,
                bool engineRunning);
