/*
 * Bounds the zoom and turns pixels into plane points through two perpendicular steps, each Zoom /
 * referenceHeight long.
 */
#include "engine/fractal_location.h"

#include <algorithm>
#include <cmath>

#include "maths/lane_maths.h"

double ClampZoom(double zoom) {
  // std::clamp would return a NaN unchanged, since its comparisons are all false.
  if (std::isnan(zoom)) return kMaxZoom;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

int FunctionDegree(int code) {
  if (code >= 0 && code <= 7) return code + 2;
  return 2;
}

PixelSteps ComputePixelSteps(const FractalLocation& location, double referenceHeight) {
  const double s = location.Zoom / referenceHeight;
  const double c = maths::Cos(location.Rotate);
  const double n = maths::Sin(location.Rotate);
  // Zoom 2.3 over 100 pixels, unrotated, gives (0.023, 0) and (0, 0.023).
  return {{s * c, s * n}, {-(s * n), s * c}};
}

Complex2 PixelToComplex(const FractalLocation& location, double referenceHeight, double px,
                        double py) {
  return PixelToComplex(location, ComputePixelSteps(location, referenceHeight), px, py);
}
