#pragma once
#include <cstdint>

#include "engine/bilinear_skip.h"
#include "engine/perturbation.h"

// What a frame deeper than double perturbs around, made outside the core in
// high precision before the frame starts. While it is set the renderer's
// location is a local frame: its points are offsets from the deep view's
// centre, so a pixel's offset dc comes out of the ordinary linear steps of
// the walk (grids, supersampling, interior boxes, half-step neighbours).
struct DeepReference {
  ReferenceOrbit orbit;
  BilinearTable skips;
  bool skipping = false;  // whether the frame takes the skips (they pay only deep enough)
  double offsetRe = 0.0;  // centre - reference, added to every offset
  double offsetIm = 0.0;
  double centreRe = 0.0;  // the centre in double, for the extra iteration after escape
  double centreIm = 0.0;
  // Offsets are scaled by 2^scaleExponent (0 while every zoom drawn lies
  // within double's range).
  int scaleExponent = 0;
  int limit = 0;  // the iteration limit the orbit was made for
  // When set, every batch adds its points' rebases here (atomically: the
  // workers share it); for the figures of tools and tests.
  std::int64_t* rebases = nullptr;

  // Whether the orbit serves points iterated up to maxIt: it escaped before
  // its limit, or its limit reaches maxIt.
  bool Covers(int maxIt) const {
    if (orbit.Size() < 2) return false;
    const double re = orbit.re.back(), im = orbit.im.back();
    return maxIt <= limit || re * re + im * im > kEscapeRadiusSquared;
  }
};
