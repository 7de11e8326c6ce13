/*
 * Fills both weight arrays of a BlendTable from one exponent, so the two agree.
 */
#include "colour/blend_table.h"

#include <algorithm>
#include <cmath>

#include "maths/lane_maths.h"

void BuildBlendTable(BlendTable& table, double b) {
  for (int i = 0; i < 256; ++i) {
    // With b = 0.4, i = 64 gives w of about 147.2, so the weight is 147.
    const double w = 255 * maths::Pow(i / 255.0, b) + 0.5;
    const auto weight = static_cast<std::uint8_t>(std::min(255, w > 0 ? static_cast<int>(w) : 0));
    table.weight[static_cast<std::size_t>(i)] = weight;
    table.wide[static_cast<std::size_t>(i)] = weight;
  }
}

void SetBlackBlending(BlendTable& table, double& blackBlendingSetting, double b) {
  blackBlendingSetting = b;
  BuildBlendTable(table, b);
}
