/*
 * Saves palettes to an in-memory store and loads them back. LoadPalette generates a new palette
 * when the store is empty; otherwise it reads what is there and keeps the current field for a
 * missing value, except that a missing overall exponent becomes the mean of the three channel
 * exponents.
 */
#include "colour/palette_store.h"

#include <gtest/gtest.h>

#include "base/shared_random.h"
#include "colour/palette.h"

namespace {

TEST(PaletteStore, NothingStoredGeneratesAFullRangePalette) {
  MemoryPaletteStore store;
  SharedRandom random;
  random.Seed(5);
  Palette p;
  // A new palette starts dirty, so the flag is cleared first to show that loading sets it.
  p.dirty = false;
  LoadPalette(p, store, kColourSubkey, random);
  EXPECT_GE(p.MainOffset, -50.0);
  EXPECT_LT(p.MainOffset, 50.0);
  EXPECT_EQ(p.ContrastR, 1.0);
  EXPECT_EQ(p.ContrastB, 1.0);
  EXPECT_EQ(p.BrightnessG, 0.5);
  EXPECT_EQ(p.DoHLS, 0);
  EXPECT_EQ(p.ColorPowAll, 1.0);  // mean of the three default exponents
  EXPECT_TRUE(p.dirty);
}

TEST(PaletteStore, RoundTripKeepsParametersButNotTheSplit) {
  SharedRandom random;
  random.Seed(11);
  Palette a;
  a.GeneratePalette(random, 300.0, false);
  a.SetSplit(0.25, 3);
  // 2.5 is set apart from the channel exponents, so a load that fell back to their mean would be
  // noticed.
  a.ColorPowAll = 2.5;
  a.DoHLS = 1;
  MemoryPaletteStore store;
  StorePalette(a, store, kColourSubkey);
  EXPECT_EQ(store.reals.size(), 21u);
  // The split is written, 0.25 x 65536 = 16384, although loading leaves it at 0.
  EXPECT_EQ(store.dwords.at({u"SS\\Color", u"SplitAt"}), 16384u);
  EXPECT_EQ(store.reals.at({u"SS\\Color", u"SplitSkip"}), 3 * 65536.0);

  Palette b;
  LoadPalette(b, store, kColourSubkey, random);
  EXPECT_EQ(b.MainOffset, a.MainOffset);
  EXPECT_EQ(b.OffsetG, a.OffsetG);
  EXPECT_EQ(b.ColorB, a.ColorB);
  EXPECT_EQ(b.ThetaR, a.ThetaR);
  EXPECT_EQ(b.ColorPowG, a.ColorPowG);
  EXPECT_EQ(b.ContrastB, a.ContrastB);
  EXPECT_EQ(b.BrightnessR, a.BrightnessR);
  EXPECT_EQ(b.ColorPowAll, 2.5);
  EXPECT_EQ(b.DoHLS, 1);
  EXPECT_EQ(b.SplitAt, 0);
  EXPECT_EQ(b.SplitSkip, 0.0);
}

TEST(PaletteStore, MissingValuesKeepCurrentFieldsAndMeanExponent) {
  MemoryPaletteStore store;
  store.WriteDouble(kColourSubkey, u"MainOffset", 3.0);
  store.WriteDouble(kColourSubkey, u"ColorPowR", 2.0);
  store.WriteDouble(kColourSubkey, u"ColorPowG", 3.0);
  store.WriteDouble(kColourSubkey, u"ColorPowB", 4.0);
  SharedRandom random;
  Palette p;
  const double theta = p.ThetaG;
  LoadPalette(p, store, kColourSubkey, random);
  EXPECT_EQ(p.MainOffset, 3.0);
  EXPECT_EQ(p.ThetaG, theta);
  // No overall exponent is stored, so it becomes (2 + 3 + 4) / 3 = 3.
  EXPECT_EQ(p.ColorPowAll, 3.0);
}

}  // namespace
