#pragma once
#include "engine/deep_location.h"
#include "engine/deep_reference.h"
#include "engine/fractal_location.h"

// The high-precision arithmetic a deep view needs, which the core leaves to
// a front end with a multiple-precision library: the reference of a frame,
// and moving the decimal centre by a double offset.
class DeepPrecision {
 public:
  virtual ~DeepPrecision() = default;
  // The reference for a picture of width x height around the view's centre
  // (its zoom spans referenceHeight pixels) at maxIt iterations. False when
  // a centre text is not a number.
  virtual bool MakeReference(const DeepLocation& view, int width, int height,
                             double referenceHeight, int maxIt, DeepReference& out) = 0;
  // The centre moved by offset, to the digits the view's zoom needs; false
  // (nothing changed) when a centre text is not a number.
  virtual bool MoveCentre(DeepLocation& view, Complex2 offset) = 0;
};
