#pragma once
#include <cstdint>

// The background of one bitmap row: the colour moved toward a contrasting
// grey by `shading` x (1 - row / height), so full at the bottom row of the
// picture and none at the top. Packed red-low.
std::uint32_t BackgroundShade(std::uint32_t colour, int row, int height, float shading);

// The same on a 16-bit scale per channel (c x 256), for the fine path.
struct Shade16 {
  std::uint32_t r;
  std::uint32_t g;
  std::uint32_t b;
};
Shade16 BackgroundShade16(std::uint32_t colour, int row, int height, float shading);
