#pragma once
#include <cstdint>

// Per-channel arithmetic on packed colours: red and blue are multiplied
// together under the mask 0xFF00FF, green under 0xFF00. Every product stays
// inside its own 16-bit lane, so each channel gets exactly the scalar result.
inline constexpr std::uint32_t kRedBlueMask = 0xFF00FFu;
inline constexpr std::uint32_t kGreenMask = 0xFF00u;

// (c x k) >> 8 per channel, 0 <= k <= 255.
inline std::uint32_t ScalePacked(std::uint32_t c, std::uint32_t k) {
  return ((c & kRedBlueMask) * k >> 8 & kRedBlueMask) | ((c & kGreenMask) * k >> 8 & kGreenMask);
}

// (a x (255 - w) + b x w) >> 8 per channel, 0 <= w <= 255.
inline std::uint32_t MixPacked(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 255 - w;
  return (((a & kRedBlueMask) * v + (b & kRedBlueMask) * w) >> 8 & kRedBlueMask) |
         (((a & kGreenMask) * v + (b & kGreenMask) * w) >> 8 & kGreenMask);
}

// A cell's colour over the background by its coverage weight: the whole
// colour at 255, the background at 0 (the mix would lose a level at both
// ends), and the mix in between.
inline std::uint32_t CoverColour(std::uint32_t bg, std::uint32_t colour, std::uint32_t cov) {
  if (cov == 255) return colour;
  if (cov == 0) return bg;
  return MixPacked(bg, colour, cov);
}
