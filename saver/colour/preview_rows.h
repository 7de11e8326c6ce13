#pragma once
#include <cstdint>

// Where the rows of a transform preview read from: the rotation preview
// (angle, scale 1) turns the picture about its centre; the zoom preview
// scales it about (zoomX, zoomY), first turning it about (turnX, turnY) when
// it has an angle. Every preview pixel is its source's nearest pixel, black
// outside the picture.
struct PreviewMap {
  int width = 0;
  int height = 0;
  bool rotate = false;  // the rotation preview; else the zoom preview
  bool turned = false;  // the zoom preview with an angle
  double sa = 0.0;      // sine and cosine of the angle
  double ca = 1.0;
  int cx = 0;  // the rotation preview's centre
  int cy = 0;
  double scale = 1.0;
  double zoomX = 0.0;
  double fromTop = 0.0;  // height - zoomY: the zoom centre's memory row
  double turnX = 0.0;
  double turnY = 0.0;
};

// The source of columns x0..x0+n-1 of memory row y, as the cell index
// srcRow * width + srcCol of the source picture, or -1 where the source lies
// outside it. Runs at the kernel mode's width; the indices are those of the
// per-pixel form.
void PreviewSources(const PreviewMap& map, int y, int x0, int n, std::int32_t* index);

// The same columns' pixels copied whole from a source picture of the map's
// size (0, black, where the source lies outside), into out[0..n-1].
void PreviewPixels(const PreviewMap& map, int y, int x0, int n, const std::uint32_t* source,
                   std::uint32_t* out);

// The per-pixel form itself, one pixel at a time (the reference for tests).
std::int32_t PreviewSourcePlain(const PreviewMap& map, int y, int x);
