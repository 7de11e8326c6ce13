#pragma once
#include <cmath>

// The logarithmic slider of the settings dialog: position x in 0..100 maps to
// a value between low and high on a logarithmic scale, and back. Also gives
// the defaults that are defined as a slider position.
inline double LogSlider(double x, double low, double high, bool toPosition) {
  const double a = std::log(low);
  const double b = std::log(high);
  if (toPosition) return (std::log(x) - a) * 100.0 / (b - a);
  return std::exp(a + (b - a) * x / 100.0);
}
