#pragma once
#include <cstdint>
#include <vector>

struct Palette;

// The palette strip of the embedded views: while the mouse rests in the top
// rows of the picture and no gesture runs, the strip shows the palette, so
// that its drags (and the background pick) can be aimed.

// Whether the strip shows for a mouse at client (x, y). (0, 0) is where a
// mouse that left the window is often reported, so it does not count.
bool StripShows(int x, int y, bool gestureRunning);

// The strip's colour at every bar pixel (packed, red in the low byte): the
// palette entry a background pick at that pixel would take, so what is seen
// is what is picked.
std::vector<std::uint32_t> PaletteStripColours(Palette& palette, int barWidth);
