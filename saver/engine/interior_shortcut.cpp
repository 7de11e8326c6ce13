#include "engine/interior_shortcut.h"

#include <cmath>

namespace {

// Modulus bound of the multiplier of the attracting cycle.
constexpr double kMultiplierBound = 0.9;

// The least squared distance from a to a point of [lo, hi].
double LeastSquare(double a, double lo, double hi) {
  const double d = a < lo ? lo - a : (a > hi ? a - hi : 0.0);
  return d * d;
}

}  // namespace

bool InMainCardioidOrBulb(double x, double y) {
  // Period-2 bulb: multiplier 4 (c + 1).
  const double bx = x + 1.0;
  if (bx * bx + y * y < (kMultiplierBound / 4.0) * (kMultiplierBound / 4.0)) return true;
  // Main cardioid: cheap necessary tests first (the cardioid lies within
  // |c - 1/4| < 1/2, then its closed form), the multiplier bound last.
  const double qx = x - 0.25;
  const double q = qx * qx + y * y;
  if (q >= 0.25) return false;
  if (q * (q + qx) >= 0.25 * y * y) return false;
  // Fixed point multiplier: lambda = 1 - sqrt(1 - 4c) (principal root).
  const double wr = 1.0 - 4.0 * x;
  const double wi = -4.0 * y;
  const double m = std::sqrt(wr * wr + wi * wi);
  const double sr = std::sqrt((m + wr) / 2.0);
  double si = std::sqrt(std::fmax(0.0, (m - wr) / 2.0));
  if (wi < 0) si = -si;
  const double lr = 1.0 - sr;
  const double li = -si;
  return lr * lr + li * li < kMultiplierBound * kMultiplierBound;
}

bool BoxMayMeetCardioidOrBulb(double x0, double x1, double y0, double y1) {
  // The point tests below compare rounded squares with these bounds; a
  // relative margin of 1e-9 is many orders above their rounding. NaN
  // bounds fail every comparison, so they count as meeting the regions.
  constexpr double kMargin = 1.0 + 1e-9;
  const double yy = LeastSquare(0.0, y0, y1);
  constexpr double kBulb = (kMultiplierBound / 4.0) * (kMultiplierBound / 4.0);
  const bool clearOfBulb = LeastSquare(-1.0, x0, x1) + yy >= kBulb * kMargin;
  const bool clearOfCardioid = LeastSquare(0.25, x0, x1) + yy >= 0.25 * kMargin;
  return !(clearOfBulb && clearOfCardioid);
}
