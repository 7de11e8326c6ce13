/*
 * Turns mouse gestures on the palette bar into palette changes. A press picks the mode from
 * button, modifier keys and position and keeps it with the start point in PaletteBarDrag. Moves
 * read that state to preview the change; the release commits a shift or stretch and clears the
 * state. Move and release use the same shift and stretch arithmetic, so the committed amount
 * equals the preview at the same x.
 */
#include "colour/palette_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "colour/colour_settings.h"
#include "colour/palette.h"
#include "maths/lane_maths.h"

namespace {

// Converts pixels to palette entries: with 2000 entries on a 1000-pixel bar, dragging 50 pixels
// right gives -100.
double ShiftFor(const PaletteBarDrag& drag, const Palette& palette, int x, int barWidth) {
  return -static_cast<double>(x - drag.dragStartX) * palette.length / barWidth;
}

// In stretch mode the press raises dragStartX to at least 10, so the divisor is not zero. Pressed
// at 100, x = 150 gives 1.5 and x = -20 gives 0.1.
double StretchFor(const PaletteBarDrag& drag, int x) {
  return static_cast<double>(std::max(10, x)) / drag.dragStartX;
}

}  // namespace

int SplitMarkerPixel(const Palette& palette, int imageWidth) {
  return static_cast<int>(palette.SplitPosition() * imageWidth + 0.5);
}

// The grab zone runs from px - 5 to px + 1. A marker at pixel 0 cannot be grabbed.
bool SplitMarkerHit(const Palette& palette, int x, int imageWidth) {
  const int px = SplitMarkerPixel(palette, imageWidth);
  return px > 0 && std::abs(x - px + 2) < 4;
}

int BackgroundPickIndex(int x, int barWidth, int paletteLength, double gamma) {
  const std::int64_t l1 = paletteLength - 1;
  // Example with 2048 entries, a 1024-pixel bar, x = 512 and gamma 1: step 1023, base 1022/2047,
  // index 1023. The product is 64 bits wide so that it cannot overflow an int.
  const std::int64_t step = barWidth > 0 ? l1 * x / barWidth : 0;
  const double base = static_cast<double>(step - 1) / static_cast<double>(l1);
  if (base < 0) return 1;
  const double i = paletteLength * maths::Pow(base, gamma);
  const int index = i < paletteLength ? static_cast<int>(i) + 1 : paletteLength;
  return std::clamp(index, 1, paletteLength - 1);
}

int PaletteBarPress(PaletteBarDrag& drag, Palette& palette, ColourSettings& settings,
                    BarButton button, bool shift, bool ctrl, int x, int y, int barWidth,
                    int imageWidth) {
  drag.dragStartX = x;
  drag.dragStartY = y;
  // The right button with both modifiers matches no branch below and stays kDragNone.
  int mode = kDragNone;
  if (button == BarButton::kLeft) {
    if (shift && ctrl) {
      mode = kDragBackgroundPick;
    } else if (shift) {
      mode = kDragGamma;
    } else if (ctrl) {
      mode = kDragHues;
    } else {
      mode = SplitMarkerHit(palette, x, imageWidth) ? kDragSplit : kDragShift;
    }
  } else if (!shift && !ctrl) {
    mode = kDragStretch;
  } else if (shift && !ctrl) {
    mode = kDragBrightness;
  } else if (ctrl && !shift) {
    mode = kDragContrast;
  }
  drag.dragMode = mode;
  switch (mode) {
    case kDragGamma:
      drag.savedGamma = palette.Gamma;
      break;
    case kDragStretch:
      drag.dragStartX = std::max(10, drag.dragStartX);
      break;
    case kDragBrightness:
    case kDragContrast:
      // Moves pass the whole distance since the press, so the starting levels are saved once here.
      palette.SaveLevels();
      break;
    case kDragBackgroundPick: {
      const int i = BackgroundPickIndex(x, barWidth, palette.length, palette.Gamma);
      settings.Background = palette.DisplayTable()[i];
      palette.SetBackground(settings.Background);
      settings.BackShading = 0.2f;
      break;
    }
    default:
      break;
  }
  return mode;
}

bool PaletteBarMove(PaletteBarDrag& drag, Palette& palette, int x, int y, int barWidth,
                    int imageWidth) {
  switch (drag.dragMode) {
    case kDragShift:
      palette.BuildTable(ShiftFor(drag, palette, x, barWidth), 1.0);
      return true;
    case kDragGamma:
      // Exponential: 400 pixels to the right halve the gamma saved at the press, 400 to the left
      // double it.
      palette.SetGamma(std::clamp(
          drag.savedGamma * maths::Pow(2.0, -static_cast<double>(x - drag.dragStartX) / 400), 0.01,
          100.0));
      return true;
    case kDragStretch:
      palette.BuildTable(0.0, StretchFor(drag, x));
      return true;
    case kDragHues:
      palette.ScaleHues(drag.dragStartX - x);
      // Hues are scaled step by step, so the start point follows the mouse; otherwise each move
      // would apply the earlier distance again.
      drag.dragStartX = x;
      drag.dragStartY = y;
      return true;
    case kDragBrightness:
      palette.AdjustBrightness(static_cast<double>(x - drag.dragStartX) / 300);
      return true;
    case kDragContrast:
      palette.AdjustContrast(static_cast<double>(x - drag.dragStartX) / 300);
      return true;
    case kDragSplit: {
      // A captured mouse can leave the window to the left; a negative
      // fraction has no power and no split index.
      double f = std::clamp(static_cast<double>(x + 2) / imageWidth, 0.0, 1.0);
      if (palette.Gamma != 1.0) f = maths::Pow(f, palette.Gamma);
      palette.SetSplit(f, -1);
      palette.BuildTable(0.0, 1.0);
      return true;
    }
    default:
      return false;
  }
}

int PaletteBarRelease(PaletteBarDrag& drag, Palette& palette, int x, int barWidth) {
  const int mode = drag.dragMode;
  // Shift and stretch were previewed only through BuildTable arguments and are committed here. The
  // other modes changed the palette during the moves.
  if (mode == kDragShift) {
    const double s = ShiftFor(drag, palette, x, barWidth);
    palette.ShiftPalette(std::nullopt, s, s, s);
  } else if (mode == kDragStretch) {
    palette.StretchPalette(StretchFor(drag, x));
  }
  drag.dragMode = kDragNone;
  drag.dragStartX = -1;
  drag.dragStartY = -1;
  return mode;
}
