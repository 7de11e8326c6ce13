#pragma once
#include <array>
#include <cstdint>

// Coverage (0..255) to blend weight: entry i = min(255, trunc(255 (i/255)^b
// + 0.5)) for the "BlackBlending" exponent b. Edge pixels of the set mix with
// the background by this weight.
struct BlendTable {
  std::array<std::uint8_t, 256> weight{};
  std::array<std::int32_t, 256> wide{};  // the same weights as ints, for vector gathers
};

// Stores the exponent in the setting and rebuilds all 256 weights.
void SetBlackBlending(BlendTable& table, double& blackBlendingSetting, double b);
void BuildBlendTable(BlendTable& table, double b);

// Whether a cell's coverage byte counts: cells tested by the antialiasing
// pass or supersampled. Uncomputed cells (0xFF) carry no coverage.
inline bool UsesCoverage(std::uint32_t state) {
  return state != 0xFFu && (state & (0x04u | 0x08u)) != 0;
}
