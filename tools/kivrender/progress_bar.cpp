/*
 * Turns a snapshot of a render into a fraction of the whole frame and a one-line text bar.
 */
#include "progress_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

double FrameFraction(const ProgressSnapshot& s) {
  if (s.passCount <= 0) return 1.0;
  const double within = std::clamp(s.passFraction, 0.0, 1.0);
  // Pass 1 of 4 at half way gives (1 + 0.5) / 4 = 0.375. A pass equal to passCount would go past
  // 1, hence the second clamp.
  const double whole = (std::clamp(s.pass, 0, s.passCount) + within) / s.passCount;
  return std::clamp(whole, 0.0, 1.0);
}

std::string FormatProgressBar(const ProgressSnapshot& s, int barWidth) {
  const double fraction = FrameFraction(s);
  const int width = std::max(barWidth, 1);
  // Rounds down: 0.375 of 20 cells fills 7.
  const int filled = static_cast<int>(std::floor(fraction * width));
  std::string line = "[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(width - filled), '-');
  line += ']';
  char tail[96];
  std::snprintf(tail, sizeof tail, " %3d%% %-13.*s %6.1f s",
                static_cast<int>(std::floor(fraction * 100.0)), static_cast<int>(s.passName.size()),
                s.passName.data(), s.seconds);
  line += tail;
  return line;
}
