#pragma once

struct ColourSettings;
struct Palette;

// Gestures on the palette bar, the 20-pixel strip along the top of the
// interactive views. Pure arithmetic on the palette; the window side routes
// presses inside the bar here, recolours and repaints.
enum PaletteDragMode : int {
  kDragNone = 0,
  kDragShift = 1,
  kDragGamma = 2,
  kDragStretch = 3,
  kDragHues = 4,
  kDragBrightness = 5,
  kDragContrast = 6,
  kDragSplit = 7,
  kDragBackgroundPick = -1,
};

enum class BarButton { kLeft, kRight };

struct PaletteBarDrag {
  int dragMode = kDragNone;
  int dragStartX = -1;  // window coordinates at the press; -1 when idle
  int dragStartY = -1;
  double savedGamma = 0.0;
};

// Bar pixel of the split marker: trunc(SplitPosition x W + 0.5).
int SplitMarkerPixel(const Palette& palette, int imageWidth);
// A left press at x grabs the split marker.
bool SplitMarkerHit(const Palette& palette, int x, int imageWidth);
// Palette entry picked as background by a press at x: 1..L-1.
int BackgroundPickIndex(int x, int barWidth, int paletteLength, double gamma);

// Starts a gesture and returns its mode. A background pick happens at once:
// it sets the setting "Background" (and the palette's), and "BackShading"
// to 0.2; the caller then recolours and repaints.
int PaletteBarPress(PaletteBarDrag& drag, Palette& palette, ColourSettings& settings,
                    BarButton button, bool shift, bool ctrl, int x, int y, int barWidth,
                    int imageWidth);
// Applies the live preview of a move; true when the palette changed (the
// caller then resets the refinement pass, recolours with a new range
// measurement and repaints).
bool PaletteBarMove(PaletteBarDrag& drag, Palette& palette, int x, int y, int barWidth,
                    int imageWidth);
// Commits the gesture and returns to idle; returns the mode that ended.
int PaletteBarRelease(PaletteBarDrag& drag, Palette& palette, int x, int barWidth);
