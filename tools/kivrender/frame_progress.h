#pragma once
#include "engine/frame_renderer.h"
#include "progress_bar.h"

// Where the renderer's frame stands, as passes: grid 8 (or the first grid),
// grid 4, every pixel and, when antialiasing is on, the antialiasing pass.
// The slowest band decides the pass; within it, the rows its bands still have
// to walk decide the fraction.
ProgressSnapshot SnapshotOf(const FrameRenderer& renderer, bool antialiasOn, double seconds);
