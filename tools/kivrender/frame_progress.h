#pragma once
#include "engine/frame_renderer.h"
#include "progress_bar.h"

// Where the renderer's frame stands, as passes: grid 8 (or the first grid),
// grid 4, every pixel and, when antialiasing is on, the antialiasing pass.
// The slowest band decides the pass; within it, the rows its bands still have
// to walk decide the fraction.
ProgressSnapshot SnapshotOf(const FrameRenderer& renderer, bool antialiasOn, double seconds);

// The share of the running pass already walked, read from the cells' states
// while the pass runs (every rowStep-th row): for the every-pixel pass the
// cells computed exactly, for antialiasing those it has checked or
// supersampled. Other passes give the snapshot's own fraction. Safe to call
// while the workers write the planes: each cell is read whole.
double ShareWalked(const PixelBuffers& planes, const ProgressSnapshot& snapshot, int rowStep);
