/*
 * Decides from the mouse position whether the strip is up, and computes its colours with the same
 * index function as the background pick.
 */
#include "app/palette_strip.h"

#include "app/interactive_view.h"
#include "colour/palette.h"
#include "colour/palette_bar.h"

bool StripShows(int x, int y, bool gestureRunning) {
  // Both ends count, so the strip reacts to rows 0 to 20.
  return !gestureRunning && y >= 0 && y <= kPaletteStripRows && !(x == 0 && y == 0);
}

std::vector<std::uint32_t> PaletteStripColours(Palette& palette, int barWidth) {
  std::vector<std::uint32_t> colours;
  if (barWidth <= 0) return colours;
  // The table is read below and would give old colours if a changed palette were not rebuilt
  // first.
  if (palette.dirty) palette.BuildTable(0.0, 1.0);
  colours.reserve(static_cast<std::size_t>(barWidth));
  for (int x = 0; x < barWidth; ++x) {
    const int i = BackgroundPickIndex(x, barWidth, palette.length, palette.Gamma);
    colours.push_back(palette.table[static_cast<std::size_t>(i)]);
  }
  return colours;
}
