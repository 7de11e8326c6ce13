#pragma once
#include <cstdint>

struct DisplayState;
struct ImageBitmap;

// What one colouring draws: the normal picture (angle 0, scale 1), a
// rotation preview (angle only) or a zoom preview (scale, optionally turned).
// Centres are in pixels; negative = not given.
struct ColourRequest {
  bool recompute = false;  // measure the count range anew
  double angle = 0.0;
  double scale = 1.0;
  double zoomX = -1.0;  // from the left
  double zoomY = -1.0;  // from the top of the picture
  double turnX = -1.0;
  double turnY = -1.0;  // from the bottom, like memory rows
};

// Colours the whole picture under its lock, in parallel strips when a
// colouring pool exists and the range need not be measured; then, unless
// noOverlay, steps the screen text's fade.
void ColourFrame(DisplayState& display, ImageBitmap& image, const ColourRequest& request,
                 bool noOverlay = false);

// Colours memory rows firstRow..endRow-1 (-1 for either: all rows) on the
// calling thread. rangeLowRef/rangeHighRef name the range to use and update
// (null: the display's own); table null: the palette's display table. The
// caller holds the picture's lock.
void ColourRows(DisplayState& display, ImageBitmap& image, const ColourRequest& request,
                int firstRow, int endRow, bool noText, int* rangeLowRef = nullptr,
                int* rangeHighRef = nullptr, const std::uint32_t* table = nullptr);

// freeze: copy the picture on show into cachedImage as the source of
// previews. Otherwise, given a source, copy it and start a dissolve from it.
void CacheImage(DisplayState& display, bool freeze, const ImageBitmap* source);
