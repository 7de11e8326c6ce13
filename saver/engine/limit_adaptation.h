#pragma once
#include "engine/frame_view.h"
#include "engine/render_host.h"
#include "engine/shade_statistics.h"

// Samples the picture on a grid of at most 240 x 240 cells and finds the
// lowest and highest escape count (inside counts as Limit). Cells without a
// result are evaluated with Limit + IterationRange, not stored. Also turns
// the frame's maximum raw light into the light normaliser. Returns false,
// leaving the outputs alone, when there are no planes or the host is
// shutting down.
bool SampleCountRange(const FrameView& view, ShadeStatistics& statistics, RenderHost& host,
                      int& lowest, int& highest);

// The iteration limit for a view: the lowest count plus the range, the range
// capped by a zoom term in the Mandelbrot form, never above MaxIterations.
// lowest = -1 reuses lastLowest; the value used is remembered there.
int ChooseLimit(int& lastLowest, int lowest, int range, double zoom, bool julia, int maxIterations);

// Sends back for recomputation the cells whose result can change when the
// limit goes from oldLimit to newLimit.
void RetirePixels(PixelBuffers& planes, int oldLimit, int newLimit);
