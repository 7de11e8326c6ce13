#include "colour/background_shade.h"

namespace {

inline float RowShare(int row, int height, float shading) {
  return shading - (static_cast<float>(row) / static_cast<float>(height)) * shading;
}

inline int Channel(std::uint32_t colour, int shift) {
  return static_cast<int>(colour >> shift & 255);
}

}  // namespace

std::uint32_t BackgroundShade(std::uint32_t colour, int row, int height, float shading) {
  const float f = RowShare(row, height, shading);
  const int r = Channel(colour, 0);
  const int g = Channel(colour, 8);
  const int b = Channel(colour, 16);
  const int sum = r + g + b;
  // Dark backgrounds lighten, light ones darken; mid tones cross over on a
  // ramp of |sum - 382| < 64. At the ramp's upper end the ramp formula would
  // give -1, which wraps to white, so both ends use the flat targets.
  int target;
  if (sum <= 318) {
    target = 255;
  } else if (sum >= 446) {
    target = 0;
  } else {
    target = 255 - static_cast<int>((sum - 382) * 2.0 + 128.0);
  }
  auto shade = [f, target](int c) {
    return static_cast<std::uint32_t>(
               static_cast<int>(static_cast<float>(target - c) * f + static_cast<float>(c))) &
           255u;
  };
  return shade(r) | shade(g) << 8 | shade(b) << 16;
}

Shade16 BackgroundShade16(std::uint32_t colour, int row, int height, float shading) {
  const float f = RowShare(row, height, shading);
  const int r = Channel(colour, 0) * 256;
  const int g = Channel(colour, 8) * 256;
  const int b = Channel(colour, 16) * 256;
  const int sum16 = r + g + b;
  const int offset = sum16 - 98302;
  int target;
  if (offset > -16384 && offset < 16384) {
    target = 65535 - static_cast<int>(offset * 2.0 + 32768.0);
  } else {
    target = offset < 0 ? 65535 : 0;
  }
  auto shade = [f, target](int c) {
    const int v = static_cast<int>(static_cast<float>(target - c) * f + static_cast<float>(c));
    return static_cast<std::uint32_t>(v < 0 ? 0 : v);
  };
  return {shade(r), shade(g), shade(b)};
}
