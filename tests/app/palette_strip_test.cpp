/*
 * Checks that the palette strip gets one colour per column and starts at table entry 1, for
 * several gammas and widths.
 */
#include "app/palette_strip.h"

#include <gtest/gtest.h>

#include "colour/palette.h"

TEST(PaletteStrip, ShowsTheEntriesABackgroundPickWouldTake) {
  struct Case {
    double gamma;
    int barWidth;
  };
  const Case cases[] = {{1.0, 320}, {1.66, 320}, {0.5, 97}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gamma " << c.gamma << " width " << c.barWidth);
    Palette palette(1024);
    palette.SetGamma(c.gamma);
    const std::vector<std::uint32_t> colours = PaletteStripColours(palette, c.barWidth);
    ASSERT_EQ(colours.size(), static_cast<std::size_t>(c.barWidth));
    // Asking for the colours must also bring the table up to date, or the comparison below would
    // read stale entries.
    EXPECT_FALSE(palette.dirty);
    // The left end shows the first palette colour, never the background.
    EXPECT_EQ(colours.front(), palette.table[1]);
  }
  Palette palette(1024);
  EXPECT_TRUE(PaletteStripColours(palette, 0).empty());
}
