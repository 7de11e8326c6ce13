/*
 * Runs NewPalette from known seeds and checks what it leaves in the palette and the settings, and
 * the time it returns for the next change. The background has to agree in three places: the
 * settings, the palette and table entry 0. A second test asks for no fade and checks only ranges
 * of gamma.
 */
#include "colour/palette_generation.h"

#include <gtest/gtest.h>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/colour_settings.h"
#include "colour/palette.h"

namespace {

struct NewPaletteCase {
  int seed;
  std::uint32_t next;
  std::uint32_t background;
  float shading;
  double gamma;
  int splitAt;
  double splitSkip;
  double mainOffset;
  double thetaB;
};

// Fixed seeds, function 3: the background choice, the gamma with its
// function term, the split and the time of the next change.
TEST(NewPalette, FixedSeeds) {
  const NewPaletteCase cases[] = {
      {3, 58152, 0xf0f0f0, 0.248930231f, 4.4426496926153014, 0, 0.0, 48.036818408001963,
       0.00023162885192856206},
      {99, 73461, 0x000000, 0.0f, 5.1734901314624686, 13832, 1517743.7844851455,
       -47.111383711205619, -0.00025208068074360966},
      {2024, 42149, 0xde90fa, 0.329179704f, 3.3887477523190528, 0, 0.0, -23.781062556146786,
       0.0002368607151138068},
  };
  for (const NewPaletteCase& c : cases) {
    SharedRandom random;
    random.Seed(c.seed);
    // The palette draws come from both generators. The short one is static state shared by the
    // tests, so it has to be seeded again for each case.
    ShortRandom::Seed(static_cast<std::uint32_t>(c.seed));
    Palette p;
    ColourSettings s;
    const std::uint32_t next = NewPalette(p, random, s, 3, 1000, true, 32);
    EXPECT_EQ(next, c.next) << c.seed;
    EXPECT_EQ(s.Background, c.background) << c.seed;
    EXPECT_EQ(p.Background, c.background) << c.seed;
    EXPECT_EQ(p.table[0], c.background) << c.seed;
    EXPECT_FLOAT_EQ(s.BackShading, c.shading) << c.seed;
    EXPECT_DOUBLE_EQ(p.Gamma, c.gamma) << c.seed;
    EXPECT_EQ(p.SplitAt, c.splitAt) << c.seed;
    EXPECT_DOUBLE_EQ(p.SplitSkip, c.splitSkip) << c.seed;
    EXPECT_DOUBLE_EQ(p.MainOffset, c.mainOffset) << c.seed;
    EXPECT_DOUBLE_EQ(p.ThetaB, c.thetaB) << c.seed;
    EXPECT_EQ(p.fadeStep, 1u) << c.seed;
    EXPECT_EQ(p.fadeSteps, 32u) << c.seed;
    // The start time 1000 plus 40000 is the earliest change; a draw below 32768 comes on top. Seed
    // 3 gives 41000 + 17152 = 58152.
    EXPECT_GE(next, 41000u);
    EXPECT_LT(next, 1000u + 40000u + 32768u);
  }
}

TEST(NewPalette, WithoutFadeNoFadeRuns) {
  SharedRandom random;
  random.Seed(4);
  Palette p;
  ColourSettings s;
  NewPalette(p, random, s, 0, 0, false, 32);
  EXPECT_EQ(p.fadeStep, 0u);
  EXPECT_GE(p.Gamma, 0.7);  // function 0: no function term
  EXPECT_LT(p.Gamma, 5.5);
}

}  // namespace
