#pragma once
#include <cstdint>
#include <span>

#include "app/monitor_copy.h"
#include "app/picture_layout.h"

struct ImageBitmap;

// A top-down 32-bit window buffer (0x00RRGGBB words), as X's 24- and 32-bit
// TrueColor images hold them.
struct WindowPixels {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int strideWords = 0;  // words from one row to the next
};

// The picture copied pixel for pixel as the placement says (the rest black).
// The picture is stored bottom-up, the window top-down.
void BlitPlaced(const ImageBitmap& picture, const PaintPlacement& placement, WindowPixels out);

// The picture scaled into the rectangle with its aspect ratio kept (bilinear
// filter), black bars around it.
void BlitScaled(const ImageBitmap& picture, const FitRect& fit, WindowPixels out);

// A crop of the picture (picture coordinates, top row 0) stretched over the
// whole window, turned or mirrored: the monitor windows' copies.
void BlitCrop(const ImageBitmap& picture, const CropRect& crop, CopyTurn turn, WindowPixels out);

// Rows of colours (red in the low byte) over the top of the window: the
// palette strip, with its split marker as a dashed column.
void BlitStrip(std::span<const std::uint32_t> colours, int rows, int markerX, WindowPixels out);

// A vertical line (colour red in the low byte), clipped to the window.
void DrawColumn(int x, int y0, int y1, std::uint32_t rgb, WindowPixels out);

void FillBlack(WindowPixels out);
