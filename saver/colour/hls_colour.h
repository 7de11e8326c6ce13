#pragma once

struct RgbUnit {
  float r;
  float g;
  float b;
};

// Hue (degrees), lightness and saturation, all 0..1 except the hue, to red,
// green and blue in 0..1; single precision throughout.
RgbUnit HlsToRgb(float h, float l, float s);
