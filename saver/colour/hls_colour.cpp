#include "colour/hls_colour.h"

#include <cmath>

namespace {

float HueValue(float p, float q, float hue) {
  // The remainder is exact, so this gives the bits that adding or
  // subtracting 360 step by step gives, in constant time for any hue a
  // stored palette can produce. An infinite hue gives NaN and takes p.
  hue = std::fmod(hue, 360.0f);
  if (hue < 0.0f) hue += 360.0f;
  if (hue >= 360.0f) hue -= 360.0f;  // a tiny negative hue rounds up to 360
  if (hue < 60.0f) return p + (q - p) * hue / 60.0f;
  if (hue < 180.0f) return q;
  if (hue < 240.0f) return p + (q - p) * (240.0f - hue) / 60.0f;
  return p;
}

}  // namespace

RgbUnit HlsToRgb(float h, float l, float s) {
  if (s == 0.0f) return {l, l, l};
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  return {HueValue(m1, m2, h + 120.0f), HueValue(m1, m2, h), HueValue(m1, m2, h - 120.0f)};
}
