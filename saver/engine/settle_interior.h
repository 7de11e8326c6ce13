#pragma once
#include <cstddef>
#include <vector>

#include "engine/frame_view.h"
#include "engine/pixel_buffers.h"
#include "engine/point_batch.h"

// The interior-box fill marks inside cells final without iterating them, but
// which boxes it finds depends on where bands start and which way they walk,
// so on the band count. Once every band has finished the every-cell pass, an
// exact inside cell whose eight neighbours (those in the image) are all
// inside is marked final too, with the fill's values (which are those an
// inside point evaluates to: fraction 0, shade -1). A cell then ends up the
// same whether a box covered it or the walk evaluated it, and the
// antialiasing pass leaves the inside of inside areas alone either way.
//
// The other way round, a box may also fill cells next to cells that escape:
// the row after the box's first row is left for the walk, and a filament
// may cross it. Such cells would be exact had no box covered them, so they
// are evaluated (RepairFilledEdges), and so are the filled cells next to any
// that escape, until none is left.
//
// Rows first..last (inclusive) are settled; reading neighbours in other rows
// is safe while they are being settled, since settling keeps a cell inside.
// The filled cells that touch a cell that is not inside are added to
// `edges` (as cell indexes).
void SettleInteriorRows(PixelBuffers& planes, int first, int last, std::vector<std::size_t>& edges);

// Evaluates the filled cells in `edges` and stores them as exact, then the
// filled neighbours of those that escape, and so on. `edges` is used up.
void RepairFilledEdges(const FrameView& view, PointBatch& scratch, std::vector<std::size_t>& edges);
