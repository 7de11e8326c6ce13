#pragma once
#include "engine/frame_view.h"
#include "engine/point_batch.h"

// The side of the square that FillInteriorBox checks and fills.
inline constexpr int kInteriorBoxSide = 24;

// Whether cell (x, y) ends the first row, in walk direction dir, of a square
// of the lattice of side kInteriorBoxSide through the grid origin (gx, gy)
// that lies wholly inside the picture's W x H. The walk tries squares only
// there: a filled square holds cells that were never iterated, and a point
// escaping between its border samples would stay wrongly filled, so the
// squares must be the same whichever band walks them and in which direction.
bool EndsInteriorBoxRow(int x, int y, int dir, int gx, int gy, int W, int H);

// After a run of inside cells on a row, checks the border of the S x S square
// ahead of the walk (rows in direction dir from row y0, columns from x0) and,
// when the whole border is inside, fills the square's inside as inside
// without iterating it. Border cells it had to evaluate stay stored as exact
// results. Returns true when the square was filled, or when the next row
// needs no work anyway; false when the border is not all inside or the square
// is too close to the image edge.
//
// lastRow bounds the square in direction dir (inclusive): a band passes its
// own last row, so the square never reaches rows another band is walking.
bool FillInteriorBox(const FrameView& view, PointBatch& scratch, int x0, int y0, int dir, int S,
                     int lastRow);
// The same, bounded only by the image.
bool FillInteriorBox(const FrameView& view, PointBatch& scratch, int x0, int y0, int dir, int S);
