#pragma once

// Where the picture sits in the saver's window: the size of the pixel planes
// for a client area, and the offset at which the picture is placed.

// In the restored (not maximised) state of the top-level window this strip
// at the top of the client area stays free for the palette bar.
inline constexpr int kTopStrip = 20;
// Neither side of the planes is made smaller than this before scaling.
inline constexpr int kMinRenderSide = 32;

struct RenderSize {
  int width = 0;
  int height = 0;
  bool operator==(const RenderSize&) const = default;
};

// The planes for a client area: the strip taken off the height when
// reserveStrip, each side at least 32, the width rounded up to a multiple of
// 4 and the height up to even, then scaled by resolutionScale and rounded.
RenderSize RenderSizeFor(int clientWidth, int clientHeight, bool reserveStrip,
                         double resolutionScale);

struct ClientRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct PictureOffset {
  int x = 0;
  int y = 0;
  int top = 0;  // the strip above the picture in the restored state
  bool operator==(const PictureOffset&) const = default;
};

// Centres a picture larger than the client area while maximised; leaves the
// strip free in the restored state of a top-level window.
PictureOffset PictureOffsetFor(RenderSize render, ClientRect client, bool maximised,
                               bool restoredMarker, bool embedded);

// Where a picture of render size goes on screen when it is painted, and from
// where in the picture.
struct PaintPlacement {
  int destX = 0;
  int destY = 0;
  int width = 0;
  int height = 0;
  int sourceX = 0;
  int sourceY = 0;
};
// restoredTopLevel: the top-level window in its restored state (picture below
// the strip); otherwise the client area from the picture offset.
PaintPlacement PlacementFor(RenderSize render, ClientRect client, PictureOffset offset,
                            bool restoredTopLevel);

// A picture scaled to fit the client area with its aspect ratio kept and
// centred (resolution scales below 1 and the monitor windows).
struct FitRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
FitRect FitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);
// Whether the picture is copied pixel for pixel or drawn scaled to fit. The
// full-screen saver at full resolution copies; any smaller resolution scale
// draws scaled. An embedded view at full resolution copies too when the
// picture differs from its area only by the rounding of the render size:
// scaling by less than four pixels would only blur it.
bool PaintsPixelForPixel(bool embedded, double resolutionScale, RenderSize picture, int areaWidth,
                         int areaHeight);
