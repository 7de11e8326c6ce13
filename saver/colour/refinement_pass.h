#pragma once
#include <cstdint>

struct DisplayState;
struct ImageBitmap;
struct PixelBuffers;

// One walk of the band-distance estimate: the neighbour value (c or c + 1),
// the distance walked (from 6), and whether the very first step met a count
// two or more away (a jump: the pixel keeps its own count).
struct BandTrace {
  int value;
  int distance;
  bool jump;
};

inline constexpr int kTraceDirections = 16;

// Walks from pixel (x, y), y counted from the bottom like bitmap rows, along
// direction k (0..15) while the count stays c.
BandTrace TraceBand(const PixelBuffers& planes, int x, int y, int k, std::uint32_t c);

// Refines memory rows firstRow..endRow-1 into `image` (normally the refined
// picture) using `table`. Reads the planes and the display's range; the
// caller holds the picture's lock.
void RefineRows(const DisplayState& display, ImageBitmap& image, int firstRow, int endRow,
                const std::uint32_t* table);

// One step of the pass after a frame is complete: waits 250 ms, then refines
// five rows per job on the rendering pool until every row is done, and shows
// the result. Returns true while it still has work.
bool RefineTick(DisplayState& display, std::int64_t nowMs);
