#pragma once
#include <array>

// Images are computed at this fraction of the window size, selected by the
// Resolution setting. The two thirds are these six-decimal values, not exact.
inline constexpr std::array<double, 8> kRenderScaleTable{1.0, 0.8, 0.75,     0.666667,
                                                         0.5, 0.4, 0.333333, 0.25};

// The entry for a Resolution setting. A value outside 0..7 (only a damaged
// or hand-edited store holds one) selects entry 0, the default.
inline double RenderScale(int resolution) {
  if (resolution < 0 || resolution >= static_cast<int>(kRenderScaleTable.size())) resolution = 0;
  return kRenderScaleTable[static_cast<std::size_t>(resolution)];
}
