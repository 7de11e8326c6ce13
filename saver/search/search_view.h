#pragma once
#include <cmath>

#include "engine/fractal_location.h"

// A view of the search: the complex point of its reference corner, its height
// in the plane, and (through the frame it is used with) its aspect and
// rotation. Its width is h x aspect.
struct SearchView {
  double x = 0.0;
  double y = 0.0;
  double h = 0.0;
  bool operator==(const SearchView&) const = default;
};

// Maps fractional offsets (a of the width, b of the height) of views of one
// aspect and rotation to the plane, as pixels map to the plane in a location:
// the cosine and sine are taken once per frame, not per sample.
struct ViewFrame {
  double aspect = 1.0;
  double cosR = 1.0;
  double sinR = 0.0;

  ViewFrame() = default;
  ViewFrame(double aspectRatio, double rotate)
      : aspect(aspectRatio), cosR(std::cos(rotate)), sinR(std::sin(rotate)) {}

  Complex2 Point(const SearchView& v, double a, double b) const {
    const double da = a * v.h * aspect;
    const double db = b * v.h;
    return {v.x + da * cosR - db * sinR, v.y + db * cosR + da * sinR};
  }
  // The corner of the view moved by `along` units along the width and `up`
  // units along the height (plane units, rotated with the view).
  Complex2 Shift(const SearchView& v, double along, double up) const {
    return {v.x + along * cosR - up * sinR, v.y + up * cosR + along * sinR};
  }
};
