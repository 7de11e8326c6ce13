/*
 * Checks how palette settings travel between a Settings object and a store. Loading takes one of
 * two paths: with nothing stored a palette is generated from the random source, otherwise stored
 * values overwrite the current fields. Storing writes the split too, but loading does not bring it
 * back.
 */
#include "persist/palette_settings.h"

#include <gtest/gtest.h>

#include "base/shared_random.h"
#include "persist/memory_settings_store.h"

namespace {

// Values stored under the colour key, counted by kind: reals are kept as
// text, integers as 32-bit words.
int CountStored(const MemorySettingsStore& store, std::uint32_t type) {
  // Paths are compared with case folded. A key that was never written counts as 0 rather than
  // failing.
  const SettingsTreeKey* key = nullptr;
  for (const auto& [path, k] : store.tree.keys) {
    if (FoldCase(k.path) == FoldCase(kColorKey)) key = &k;
  }
  if (key == nullptr) return 0;
  int count = 0;
  for (const auto& [name, value] : key->values) count += value.type == type ? 1 : 0;
  return count;
}

TEST(PaletteSettings, NothingStoredGeneratesAFullRangePalette) {
  MemorySettingsStore store;
  SharedRandom random;
  random.Seed(5);
  Settings s;
  // Cleared first, so the check at the end proves that loading set the flag.
  s.palette.dirty = false;
  LoadPaletteSettings(store, s, random);
  const Palette& p = s.palette;
  EXPECT_GE(p.MainOffset, -50.0);
  EXPECT_LT(p.MainOffset, 50.0);
  EXPECT_EQ(p.ContrastR, 1.0);
  EXPECT_EQ(p.ContrastB, 1.0);
  EXPECT_EQ(p.BrightnessG, 0.5);
  EXPECT_EQ(p.DoHLS, 0);
  EXPECT_EQ(p.ColorPowAll, 1.0);  // mean of the three default exponents
  EXPECT_TRUE(p.dirty);
}

TEST(PaletteSettings, RoundTripKeepsParametersButNotTheSplit) {
  SharedRandom random;
  random.Seed(11);
  Settings a;
  a.palette.GeneratePalette(random, 300.0, false);
  a.palette.SetSplit(0.25, 3);
  a.palette.ColorPowAll = 2.5;
  a.palette.DoHLS = 1;
  MemorySettingsStore store;
  StorePaletteSettings(store, a);
  EXPECT_EQ(CountStored(store, kRegSz), 21);
  EXPECT_EQ(CountStored(store, kRegDword), 2);
  // The split is stored in units of 1/65536: 0.25 becomes 16384 and 3 becomes 196608.
  EXPECT_EQ(ReadRegDword(store, kColorKey, u"SplitAt", 0), 16384u);
  EXPECT_EQ(ReadRegDouble(store, kColorKey, u"SplitSkip", 0), 3 * 65536.0);

  Settings b;
  // The generator has moved on since it made the first palette, so generating here instead of
  // reading would give other values and fail the exact comparisons.
  LoadPaletteSettings(store, b, random);
  const Palette& pa = a.palette;
  const Palette& pb = b.palette;
  EXPECT_EQ(pb.MainOffset, pa.MainOffset);
  EXPECT_EQ(pb.OffsetG, pa.OffsetG);
  EXPECT_EQ(pb.ColorB, pa.ColorB);
  EXPECT_EQ(pb.ThetaR, pa.ThetaR);
  EXPECT_EQ(pb.ColorPowG, pa.ColorPowG);
  EXPECT_EQ(pb.ContrastB, pa.ContrastB);
  EXPECT_EQ(pb.BrightnessR, pa.BrightnessR);
  EXPECT_EQ(pb.ColorPowAll, 2.5);
  EXPECT_EQ(pb.DoHLS, 1);
  EXPECT_EQ(pb.SplitAt, 0);
  EXPECT_EQ(pb.SplitSkip, 0.0);
}

TEST(PaletteSettings, MissingValuesKeepCurrentFieldsAndMeanExponent) {
  MemorySettingsStore store;
  WriteRegDouble(store, kColorKey, u"MainOffset", 3.0);
  WriteRegDouble(store, kColorKey, u"ColorPowR", 2.0);
  WriteRegDouble(store, kColorKey, u"ColorPowG", 3.0);
  // With no ColorPowAll stored, it becomes the mean of the three exponents: (2 + 3 + 4) / 3 = 3.
  WriteRegDouble(store, kColorKey, u"ColorPowB", 4.0);
  SharedRandom random;
  Settings s;
  const double theta = s.palette.ThetaG;
  LoadPaletteSettings(store, s, random);
  EXPECT_EQ(s.palette.MainOffset, 3.0);
  // A few stored values are enough to prevent generation, so a field without one keeps what it
  // held before the load.
  EXPECT_EQ(s.palette.ThetaG, theta);
  EXPECT_EQ(s.palette.ColorPowAll, 3.0);
}

}  // namespace
