#pragma once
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
