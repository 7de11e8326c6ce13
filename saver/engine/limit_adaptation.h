#pragma once
#include <cstdint>
#include <vector>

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
// limit goes from oldLimit to newLimit, and their four neighbours.
void RetirePixels(PixelBuffers& planes, int oldLimit, int newLimit);

// RetirePixels in two steps over rows first..last, for callers that share
// the rows out; every row must have taken the first step before any row
// takes the second. Decide notes in retire (a byte per cell, no need to
// clear it) the cells whose result can change and marks the antialiased
// cells that stay stale; Reset then sends back the cells noted and their
// neighbours, each row writing only its own cells.
void DecideRetiredRows(PixelBuffers& planes, int oldLimit, int newLimit,
                       std::vector<std::uint8_t>& retire, int first, int last);
void ResetRetiredRows(PixelBuffers& planes, const std::vector<std::uint8_t>& retire, int first,
                      int last);
