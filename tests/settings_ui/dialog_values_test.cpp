/*
 * Checks the conversions between what the settings dialog shows or accepts and what is stored.
 * Most tests run inputs, out-of-range ones included, through free functions, and several send a
 * value out and back, since a setting must not drift by being shown. Random draws use locally
 * seeded generators, so results repeat.
 */
#include "settings_ui/dialog_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/log_slider.h"
#include "base/shared_random.h"
#include "persist/settings_catalogue.h"

namespace {

// Cuts each UTF-16 unit to one char, which keeps only ASCII text intact.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(DialogValues, TimeBetweenImagesSplitsIntoShowingAndFinalTime) {
  struct Case {
    int typed;
    int slideTime;
    int slideTimeF;
  };
  // The two parts add up to the typed seconds, 16 at least. Up to 23 the final time is 500 ms;
  // from 24 it is a third, capped at 10000. For 29, 29000 / 3 is cut to 9666 and the other 19334
  // goes to showing.
  for (const Case c : {Case{10, 15500, 500}, Case{16, 15500, 500}, Case{23, 22500, 500},
                       Case{24, 16000, 8000}, Case{25, 16667, 8333}, Case{29, 19334, 9666},
                       Case{30, 20000, 10000}, Case{300, 290000, 10000}}) {
    SCOPED_TRACE(testing::Message() << c.typed << " s");
    const SlideTiming t = SlideTimingFor(c.typed);
    EXPECT_EQ(t.slideTime, c.slideTime);
    EXPECT_EQ(t.slideTimeF, c.slideTimeF);
    EXPECT_EQ(SlideSecondsShown(t.slideTime, t.slideTimeF), std::max(c.typed, 16));
  }
}

TEST(DialogValues, TypedNumbersAreClampedAsStored) {
  // Stored one higher than shown: 0 is raised to 1 and stored as 2, 40 is lowered to 32 and stored
  // as 33.
  EXPECT_EQ(SlideZoomsFor(0), 2);
  EXPECT_EQ(SlideZoomsFor(40), 33);
  EXPECT_EQ(ZoomCountShown(4), 3);
  EXPECT_EQ(CpuFor(3), 5);
  EXPECT_EQ(CpuFor(250), 100);
  // Minutes become seconds: 1500 is held to 999, and 999 x 60 = 59940.
  EXPECT_EQ(SlowdownAfterFor(1500), 59940);
  EXPECT_EQ(SlowdownAfterFor(-4), 0);
  EXPECT_EQ(SlowdownMinutesShown(3600), 60);
  EXPECT_EQ(SlowdownMinutesShown(89), 1);  // to the nearest minute
  EXPECT_EQ(IterationRangeFor(50), 100);
  EXPECT_EQ(IterationRangeFor(9000), 4000);
}

TEST(DialogValues, AntialiasQualityAgainstLevel) {
  EXPECT_EQ(AntialiasLevelFor(100), 2);
  EXPECT_EQ(AntialiasLevelFor(1), 32);
  EXPECT_EQ(AntialiasLevelFor(0), 32);   // clamped to 1
  EXPECT_EQ(AntialiasLevelFor(500), 2);  // clamped to 100
  // Quality falls as the level rises; 53 fits a straight line cut to a whole number: 1 + 16 x 99 /
  // 30 = 53.8.
  EXPECT_EQ(AntialiasQualityShown(16), 53);
  EXPECT_EQ(AntialiasQualityShown(2), 100);
  EXPECT_EQ(AntialiasQualityShown(32), 1);
  // Every level survives being shown and read back.
  for (int level = 2; level <= 32; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(AntialiasLevelFor(AntialiasQualityShown(level)), level);
  }
}

TEST(DialogValues, IterationSliderIsLogarithmicFrom100To4000) {
  EXPECT_EQ(IterationSliderPosition(100), 0);
  EXPECT_EQ(IterationSliderPosition(4000), 10000);
  EXPECT_EQ(IterationSliderPosition(20), 0);          // below the scale
  EXPECT_EQ(IterationSliderPosition(100000), 10000);  // above it
  // ln(9) / ln(40) = 0.5956, times 10000. Position 5956 leads back to about 899.9, so the reverse
  // must round, not cut, to reach 900.
  EXPECT_EQ(IterationSliderPosition(900), 5956);
  EXPECT_EQ(IterationRangeAt(0), 100);
  EXPECT_EQ(IterationRangeAt(10000), 4000);
  EXPECT_EQ(IterationRangeAt(5956), 900);
}

TEST(DialogValues, LogSliderPositions) {
  EXPECT_EQ(SliderPositionOf(LogSlider(50, kVarianceLow, kVarianceHigh, false), kVarianceLow,
                             kVarianceHigh),
            50);
  EXPECT_EQ(SliderPositionOf(1.0, kHuesLow, kHuesHigh), 50);
  EXPECT_EQ(SliderPositionOf(1.0, kCyclingLow, kCyclingHigh), 50);
  EXPECT_EQ(SliderPositionOf(10.0, kCyclingLow, kCyclingHigh), 100);
}

// What OK stores for a typed position must load back unchanged: the
// catalogue treats a value outside the slider's range as missing.
TEST(DialogValues, TypedSliderPositionsStoreWhatTheNextLoadAccepts) {
  struct Slider {
    const char16_t* name;
    double low, high;
  };
  for (const Slider slider : {Slider{u"Random", kVarianceLow, kVarianceHigh},
                              Slider{u"RotateSpeed", kCyclingLow, kCyclingHigh}}) {
    SCOPED_TRACE(Narrow(slider.name));
    const CatalogueEntry* entry = FindCatalogueEntry(kColorKey, slider.name);
    ASSERT_NE(entry, nullptr);
    struct Case {
      double typed, stored;
    };
    // NaN needs its own route to the low end: comparisons with it are false, so a plain clamp
    // would let it through.
    for (const Case c : {Case{150, slider.high}, Case{100, slider.high}, Case{-20, slider.low},
                         Case{0, slider.low}, Case{std::nan(""), slider.low},
                         Case{50, LogSlider(50, slider.low, slider.high, false)}}) {
      SCOPED_TRACE(c.typed);
      const double stored = SliderValueFor(c.typed, slider.low, slider.high);
      EXPECT_DOUBLE_EQ(stored, c.stored);
      // Compared exactly, because an end that overshoots by one rounding step would count as
      // missing on load.
      EXPECT_EQ(UsableValue(*entry, stored), stored);
    }
  }
}

TEST(DialogValues, TexturizeAtOk) {
  struct Case {
    const char* name;
    int typed;
    bool light;
    bool texture;
    float contrastMax;
    int numLights;
    float shadow;
  };
  for (const Case c : {Case{"off with landscapes", 0, true, false, 0.0f, 2, 0.05f},
                       Case{"off without landscapes", 0, false, false, 0.0f, 1, 0.7f},
                       Case{"half", 50, true, true, 0.5f, 1, 0.7f},
                       Case{"beyond the end", 140, true, true, 1.0f, 1, 0.7f}}) {
    SCOPED_TRACE(c.name);
    TextureSettings t;
    // NumLights and Shadow start away from 2 and 0.05, so the table shows that only typed 0 with
    // Light3D on rewrites them.
    t.Light3D = c.light;
    t.NumLights = 1;
    t.Shadow = 0.7f;
    SharedRandom random;
    random.Seed(3);
    ApplyTexturize(c.typed, t, random);
    EXPECT_EQ(t.Texture, c.texture);
    EXPECT_FLOAT_EQ(t.ContrastMax, c.contrastMax);
    EXPECT_EQ(t.NumLights, c.numLights);
    EXPECT_FLOAT_EQ(t.Shadow, c.shadow);
  }
}

TEST(DialogValues, ListTexts) {
  const char* expected[] = {"100%", "80%", "75%", "66%", "50%", "40%", "33%", "25%"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Narrow(ResolutionLabel(i)), expected[i]) << i;
  EXPECT_EQ(Narrow(FractalName(0)), "Original Mandelbrot (z^2 + c)");
  // Index i names the power i + 2; 8 is one past the last name.
  EXPECT_EQ(Narrow(FractalName(1)), "2-way Symmetry (z^3 + c)");
  EXPECT_EQ(Narrow(FractalName(7)), "8-Way Symmetry (z^9 + c)");
  EXPECT_TRUE(FractalName(8).empty());
}

TEST(DialogValues, ThemeIsPaleAtTheStartAndPanelsLeanToTheBackground) {
  for (std::uint32_t seed : {1u, 2u, 77u}) {
    SCOPED_TRACE(seed);
    SharedRandom random;
    random.Seed(seed);
    const DialogTheme t = DrawDialogTheme(random);
    EXPECT_NE(t.backgroundStart, 0u);
    // Takes the three colour bytes in turn. At HSL lightness 0.85 a channel is at least 0.85 -
    // 0.15 = 0.70, about 178, just above 0xB0 (176).
    for (int shift : {0, 8, 16}) {
      // Lightness 0.85: no channel of the start corner is dark.
      EXPECT_GE(t.backgroundStart >> shift & 0xFF, 0xB0u);
      const std::uint32_t tint = EditTint(t.backgroundStart) >> shift & 0xFF;
      EXPECT_GE(tint, 199u);
      EXPECT_LE(tint, 254u);
    }
  }
}

}  // namespace
