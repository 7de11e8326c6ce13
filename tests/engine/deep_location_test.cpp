/*
 * Checks how a deep zoom passes between magnification text, a double paired with a power of ten,
 * and a double paired with a power of two. The first test reads texts, then writes the scaled
 * zooms back and reads them again, expecting identical values. The second converts to the
 * power-of-two form and compares through ldexp where double can hold the zoom, and through
 * logarithms below that.
 */
#include "engine/deep_location.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// log10 of value 2^exponent, for zooms below double's range.
double Log10Of(const ZoomPower& p) { return std::log10(p.value) + p.exponent * std::log10(2.0); }

TEST(DeepLocation, MagnificationTextsReadIntoAZoomWithItsPowerOfTen) {
  struct Case {
    const char* text;
    bool taken;
    double zoom;
    int exponent;
  };
  // The zoom is the reciprocal of the magnification: 5e300 gives 1 / 5 = 0.2 with exponent -300,
  // and 25e499 and 0.0025e503 both normalise to 2.5e500, so 0.4 with -500.
  const Case cases[] = {
      {"1e20", true, 1e-20, 0},       {"1e300", true, 1e-300, 0},  // the deepest plain double
      {"1e301", true, 1.0, -301},     {"5e300", true, 0.2, -300},  {"1e500", true, 1.0, -500},
      {"+2.5e500", true, 0.4, -500},  {"25e499", true, 0.4, -500}, {"0.0025e503", true, 0.4, -500},
      {"1e10000", true, 1.0, -10000},  // the deepest
      {"1.5e10000", false, 0, 0},     {"1e10001", false, 0, 0},    {"1e99999999", false, 0, 0},
      {"1e-99999999", false, 0, 0},   {"1e5", false, 0, 0},  // double resolves it
      {"-1e500", false, 0, 0},        {"0e500", false, 0, 0},      {"0.000", false, 0, 0},
      {"nan", false, 0, 0},           {"inf", false, 0, 0},        {"1e5x", false, 0, 0},
      {"abc", false, 0, 0},           {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Values no accepted case yields, so a refused text that still wrote to its outputs would be
    // noticed.
    double zoom = -1.0;
    int exponent = 7;
    EXPECT_EQ(ReadDeepMagnification(c.text, zoom, exponent), c.taken) << c.text;
    if (!c.taken) {
      EXPECT_EQ(zoom, -1.0) << c.text;
      EXPECT_EQ(exponent, 7) << c.text;
      continue;
    }
    EXPECT_EQ(zoom, c.zoom) << c.text;
    EXPECT_EQ(exponent, c.exponent) << c.text;
    if (exponent == 0) continue;
    // Written back with every digit, and read again to the same zoom.
    DeepLocation deep;
    deep.zoom = zoom;
    deep.zoomExponent = exponent;
    const std::string text = DeepMagnificationText(deep);
    double again = 0.0;
    int againExponent = 0;
    EXPECT_TRUE(ReadDeepMagnification(text, again, againExponent)) << text;
    EXPECT_EQ(again, zoom) << text;
    EXPECT_EQ(againExponent, exponent) << text;
  }
  DeepLocation deep;
  deep.zoom = 1.0;
  deep.zoomExponent = -500;
  EXPECT_EQ(DeepMagnificationText(deep), "1.00000000000000000e+500");
}

TEST(DeepLocation, ZoomPowerOfTwoIsExactInDoubleAndCloseBelowIt) {
  DeepLocation deep;
  deep.zoom = 3.5e-150;
  const ZoomPower plain = DeepZoomPower(deep);
  EXPECT_EQ(std::ldexp(plain.value, plain.exponent), 3.5e-150);
  for (const int exponent : {-300, -400, -1000, -10000}) {
    deep.zoom = 0.4;
    deep.zoomExponent = exponent;
    const ZoomPower p = DeepZoomPower(deep);
    EXPECT_GE(p.value, 0.5);
    EXPECT_LT(p.value, 1.0);
    // Logarithms are compared because 0.4e-400 would underflow to 0 in double. Near 10000 adjacent
    // doubles lie about 1.8e-12 apart, which leaves 1e-11 only a few steps of slack.
    EXPECT_NEAR(Log10Of(p), exponent + std::log10(0.4), 1e-11) << exponent;
  }
  // 10^-300 itself, which double holds: a few units in the last place.
  deep.zoom = 1.0;
  deep.zoomExponent = -300;
  const ZoomPower p = DeepZoomPower(deep);
  // Compared as a ratio, since an absolute tolerance of 1e-14 would accept even 0 here.
  EXPECT_NEAR(std::ldexp(p.value, p.exponent) / 1e-300, 1.0, 1e-14);
}

}  // namespace
