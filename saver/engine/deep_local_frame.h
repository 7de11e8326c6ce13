#pragma once
#include "engine/deep_location.h"
#include "engine/fractal_location.h"

// The local frame of a view deeper than double: the ordinary view's map,
// form, turn and limit, with the deep zoom, and the picture's middle pixel
// (width / 2, height / 2) at 0. Its points are offsets from the deep centre,
// exact enough in double at any zoom down to kMinDeepZoom.
FractalLocation DeepLocalFrame(const FractalLocation& ordinary, double deepZoom, int width,
                               int height, double referenceHeight);

// Where a local frame's middle pixel lies: the offset from the deep centre
// that a pan, zoom or turn of the local frame has moved it by.
Complex2 LocalFrameMiddle(const FractalLocation& local, int width, int height,
                          double referenceHeight);

// The zoom a local frame takes and the power of two its offsets are counted
// in: the deep zoom itself with exponent 0 down to kMinDeepZoom; deeper, a
// zoom in [0.5, 1) and the power of two that makes it the deep zoom, so the
// frame's offsets stay in double's range and the kernel is told the scale.
struct DeepScale {
  double zoom = 0.0;
  int exponent = 0;
};
DeepScale DeepScaleOf(const DeepLocation& deep);
