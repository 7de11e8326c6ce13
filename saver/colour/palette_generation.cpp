/*
 * Draws random palettes. GeneratePalette fills the wave, offset and level parameters; NewPalette
 * wraps it with an optional fade, a gamma, a background and a split, and returns the time of the
 * next change. Two generators are mixed, the SharedRandom passed in (u) and the static ShortRandom
 * (rnd), so a repeatable palette needs both in a known state. Some draws happen only in certain
 * branches, and adding, removing or moving one changes what later draws yield.
 */
#include "colour/palette_generation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "colour/colour_settings.h"
#include "colour/hls_colour.h"
#include "colour/palette.h"
#include "maths/lane_maths.h"

// Every draw below happens in a fixed order: stored palettes and tests rely
// on a seed giving the same palette.
void Palette::GeneratePalette(SharedRandom& random, double variance, bool keepMax) {
  auto u = [&random] { return random.NextUnit(); };
  auto rnd = [] { return ShortRandom::Next(); };
  constexpr double kPi = std::numbers::pi;

  double v = variance;
  DoHLS = 0;
  // With keepMax the test stops before rnd(), so that draw is not consumed and DoHLS stays 0.
  if (!keepMax && rnd() % 100 < 20) {
    DoHLS = 1;
    v = v * (u() * 0.3 + 0.3);
  }
  // A variance of 100 gives band 1500 and frac 0.3. Below a variance of 1 the band stays at 15.
  const double band = std::max(15.0, v * 15);
  const double frac = std::max(0.05, 30 / v);

  double* contrast[3] = {&ContrastR, &ContrastG, &ContrastB};
  double* brightness[3] = {&BrightnessR, &BrightnessG, &BrightnessB};
  for (int c = 0; c < 3; ++c) {
    *contrast[c] = 1.0;
    *brightness[c] = 0.5;
  }
  if (!keepMax) {
    // Exponents above 1 pull the draws towards zero, so brightness gathers near 0.5 (range 0.2 to
    // 0.85) and contrast near its upper end (range 0.4 to 1.25).
    const double pB = u() * 2 + 1.3;
    const double pC = u() * 2 + 1.2;
    for (int c = 0; c < 3; ++c) {
      if (rnd() % 2 == 0) {
        *brightness[c] = 0.5 - maths::Pow(u(), pB) * 0.6 * 0.5;
      } else {
        *brightness[c] = 0.5 + maths::Pow(u(), pB) * 0.7 * 0.5;
      }
    }
    for (int c = 0; c < 3; ++c) *contrast[c] = (1 - maths::Pow(u(), pC)) * 0.85 + 0.4;
    double lo[3];
    double hi[3];
    for (int c = 0; c < 3; ++c) {
      // Levels as the low and high end of each channel: brightness 0.5 with contrast 1 gives 0 and
      // 255.
      lo[c] = (*brightness[c] - *contrast[c] / 2) * 256;
      hi[c] = lo[c] + *contrast[c] * 255;
    }
    double top = std::max({hi[0], hi[1], hi[2]});
    const double bottom = std::min({lo[0], lo[1], lo[2]});
    // All channels move down together until the lowest end is 0, which keeps their differences.
    if (bottom > 0) {
      for (int c = 0; c < 3; ++c) {
        lo[c] -= bottom;
        hi[c] -= bottom;
      }
      top -= bottom;
    }
    // Only the high ends are stretched: with top 200, a hi of 150 becomes 191.25. Contrast of at
    // least 0.4 keeps top well above zero.
    if (top < 255) {
      for (int c = 0; c < 3; ++c) hi[c] *= 255 / top;
    }
    for (int c = 0; c < 3; ++c) {
      lo[c] = std::clamp(lo[c], -48.0, 320.0);
      hi[c] = std::clamp(hi[c], -48.0, 320.0);
    }
    if (DoHLS) hi[1] = std::clamp(hi[1], -48.0, 256.0);  // lightness at most 1
    // Inverse of the level formula above: 0 and 255 give contrast 1 and brightness 0.5 again.
    for (int c = 0; c < 3; ++c) {
      *contrast[c] = (hi[c] - lo[c]) / 255;
      *brightness[c] = (*contrast[c] * 128 + lo[c]) / 256;
    }
  }

  ColorR = u() * 2 * kPi;
  ColorG = u() * 2 * kPi;
  ColorB = u() * 2 * kPi;
  u();  // drawn and not used

  MainOffset = u() * 100 - 50;
  OffsetR = u() * 100 - 50;
  OffsetG = u() * 100 - 50;
  OffsetB = u() * 100 - 50;

  double bands[3];
  bands[0] = (DoHLS ? band * 0.3 : band) * (maths::Pow(u(), 8.0) + 1);
  bands[1] = (maths::Pow(u(), 8.0) + 1) * band;
  bands[2] = (maths::Pow(u(), 8.0) + 1) * band;

  double waves[3];
  for (int c = 0; c < 3; ++c) {
    // At least 1, because n is a divisor and frac can exceed 1 at low variance. With band 1500 and
    // frac 0.3 the wave lands between about 4.5 and 15.
    const int n = std::max(1, static_cast<int>((1 - frac) * bands[c]));
    waves[c] = (rnd() % n + static_cast<int>(bands[c] * frac)) / 100.0;
  }
  rnd();  // drawn and not used
  for (int c = 0; c < 3; ++c) {
    if (rnd() % 2 == 0) waves[c] = -waves[c];
  }

  ColorPowR = maths::Pow(2.0, u() * 2 - 1) * ColorPowAll;
  ColorPowG = maths::Pow(2.0, u() * 2 - 1) * ColorPowAll;
  ColorPowB = maths::Pow(2.0, u() * 2 - 1) * ColorPowAll;

  // Dividing by length keeps ThetaR x length the same for each table size.
  ThetaR = waves[0] * (127.0 / length) / 512 * 2 * kPi;
  ThetaG = waves[1] * (127.0 / length) / 512 * 2 * kPi;
  ThetaB = waves[2] * (127.0 / length) / 512 * 2 * kPi;
  dirty = true;
}

std::uint32_t NewPalette(Palette& palette, SharedRandom& random, ColourSettings& settings,
                         int functionCode, std::uint32_t nowMs, bool fade, int steps) {
  auto u = [&random] { return random.NextUnit(); };
  auto rnd = [] { return ShortRandom::Next(); };

  // The fade starts from the current colours, so it must begin before GeneratePalette replaces
  // them.
  if (fade) palette.StartFade(true, steps);
  palette.GeneratePalette(random, settings.Random, settings.Maximize);
  double gamma = u() * 4.8 + 0.7;

  const double d = u();
  settings.BackShading = 0.0f;
  if (d >= 0.5) {
    settings.Background = 0;
  } else if (rnd() % 2 == 0) {
    settings.Background = rnd() % 10 < 5 ? 0xFFFFFFu : 0u;
  } else {
    settings.BackShading = static_cast<float>(u() * 0.3 + 0.05);
    double l = u() * 0.25;
    if (rnd() % 2 != 0) l = 1 - l;
    // Drawn in separate statements because C++ leaves the evaluation order of call arguments open.
    const double s = u();
    const double h = u() * 360;
    const RgbUnit rgb =
        HlsToRgb(static_cast<float>(h), static_cast<float>(l), static_cast<float>(s));
    settings.Background = (static_cast<std::uint32_t>(static_cast<int>(rgb.r * 256) & 255)) |
                          (static_cast<std::uint32_t>(static_cast<int>(rgb.g * 256) & 255) << 8) |
                          (static_cast<std::uint32_t>(static_cast<int>(rgb.b * 256) & 255) << 16);
  }
  palette.SetBackground(settings.Background);

  if (functionCode > 0) {
    const double f = functionCode;
    // Function code 1 adds 0.4 to 1.4. The extra draw happens only for positive codes.
    gamma = gamma + u() * f + maths::Pow(f, 1.33) * 0.4;
  }
  palette.SetGamma(gamma);

  const std::uint32_t next = nowMs + 40000u + static_cast<std::uint32_t>(rnd() % 90000);

  double skip = 0.0;
  double fraction = 0.0;
  // About one palette in four gets a split, at a fraction of 0.01 to 0.34; the product of two
  // draws favours small ones. Otherwise SetSplit receives zeros.
  if (rnd() % 100 < 25) {
    skip = u() * 30 + 0.5;
    const double a = u();
    const double b = u();
    fraction = a * b * 0.33 + 0.01;
  }
  palette.SetSplit(fraction, skip);
  return next;
}
