#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

class JobRunner;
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
  // A frame of the slideshow's animated zoom: its strips run on the
  // display's animationPool when there is one.
  bool animationFrame = false;
};

// Colours the whole picture under its lock, in parallel strips when a
// colouring pool exists and the range need not be measured (an animation
// frame's strips on the animation pool, one per worker, when the display has
// one); then, unless noOverlay, steps the screen text's fade.
void ColourFrame(DisplayState& display, ImageBitmap& image, const ColourRequest& request,
                 bool noOverlay = false);

// Colours memory rows firstRow..endRow-1 (-1 for either: all rows) on the
// calling thread. rangeLowRef/rangeHighRef name the range to use and update
// (null: the display's own); table null: the palette's display table. The
// caller holds the picture's lock.
void ColourRows(DisplayState& display, ImageBitmap& image, const ColourRequest& request,
                int firstRow, int endRow, bool noText, int* rangeLowRef = nullptr,
                int* rangeHighRef = nullptr, const std::uint32_t* table = nullptr);

// Room for the 16-bit pixels of a fine colouring in strips (three channels
// of a pixel, before dithering), kept by the caller from one colouring to
// the next.
struct FineScratch {
  std::unique_ptr<std::uint16_t[]> values;
  std::size_t size = 0;  // pixels
};

// What ColourRows draws over all rows with noText on the fine path, pixel for
// pixel, in parallel strips on the runner: the count range, when it must be
// measured, is measured over every strip before any is coloured, and the
// dithering error runs on from the end of each strip into the next as it runs
// from row to row. Colourings that are not on the fine path run as one
// ColourRows call. The caller holds the picture's lock.
void ColourFineRowsInStrips(DisplayState& display, ImageBitmap& image, JobRunner& runner,
                            FineScratch& scratch);

// All rows of the frame picture on the fine path, without the screen text,
// as a picture to be saved is coloured: in strips on the colouring pool when
// there is one, with the pixels of one pass over all rows either way. The
// caller holds the picture's lock.
void ColourPictureForSaving(DisplayState& display);

// freeze: copy the picture on show into cachedImage as the source of
// previews. Otherwise, given a source, copy it and start a dissolve from it.
void CacheImage(DisplayState& display, bool freeze, const ImageBitmap* source);
