/*
 * Computes sizes and positions for the picture planes and for painting them. RenderSizeFor comes
 * first, since its rounded result feeds the offset, the placement and the choice between copying
 * and scaling.
 */
#include "app/picture_layout.h"

#include <algorithm>

RenderSize RenderSizeFor(int clientWidth, int clientHeight, bool reserveStrip,
                         double resolutionScale) {
  int w = std::max(clientWidth, kMinRenderSide);
  int h = std::max(clientHeight - (reserveStrip ? kTopStrip : 0), kMinRenderSide);
  // A 1366x767 area becomes 1368x768. The scaling comes afterwards and can break the multiple:
  // 1368 * 0.75 = 1026.
  w = (w + 3) / 4 * 4;
  h = (h + 1) / 2 * 2;
  return {static_cast<int>(w * resolutionScale + 0.5), static_cast<int>(h * resolutionScale + 0.5)};
}

PictureOffset PictureOffsetFor(RenderSize render, ClientRect client, bool maximised,
                               bool restoredMarker, bool embedded) {
  PictureOffset offset;
  if (maximised) {
    offset.x = (render.width - client.Width() + client.left) / 2;
    offset.y = (render.height - client.Height() + client.top) / 2;
  }
  offset.top = restoredMarker && !maximised && !embedded ? kTopStrip : 0;
  return offset;
}

PaintPlacement PlacementFor(RenderSize render, ClientRect client, PictureOffset offset,
                            bool restoredTopLevel) {
  // The whole picture goes below the strip here, and the offset is not used.
  if (restoredTopLevel) return {0, kTopStrip, render.width, render.height, 0, 0};
  return {client.left, client.top, client.Width(), client.Height(), offset.x, offset.y};
}

FitRect FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return {};
  // The smaller ratio makes both sides fit: 1600x1200 in 800x800 takes 0.5, giving 800x600 at y =
  // 100.
  const double scale = std::min(static_cast<double>(areaWidth) / pictureWidth,
                                static_cast<double>(areaHeight) / pictureHeight);
  const double w = pictureWidth * scale;
  const double h = pictureHeight * scale;
  return {(areaWidth - w) / 2, (areaHeight - h) / 2, w, h};
}

bool PaintsPixelForPixel(bool embedded, double resolutionScale, RenderSize picture, int areaWidth,
                         int areaHeight) {
  if (resolutionScale != 1.0) return false;
  if (!embedded) return true;
  const int dw = picture.width - areaWidth;
  const int dh = picture.height - areaHeight;
  // Rounding up to 4 and to 2 adds at most 3 columns and 1 row. A picture smaller than its area is
  // scaled.
  return dw >= 0 && dw <= 3 && dh >= 0 && dh <= 1;
}
