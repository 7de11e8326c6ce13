#pragma once
#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"

// The value of a sample that never escaped (or when no shade was computed).
inline constexpr float kInsideShade = -1.0f;

// The entry point every renderer path calls for one point. Returns the count
// (count >= maxIt: inside; maxIt 0 means 256). frac and shade are optional
// (null to skip): frac the smoothing fraction, shade the packed surface shade
// (-1 for inside, or when frac is not requested). colStep and rowStep are the
// distances to this sample's neighbours along the sampling grid's columns and
// rows; the shade may evaluate the kernel at the half-step neighbours.
int EvaluatePoint(const EscapeEvaluator& evaluator, double x, double y, int maxIt, int code,
                  bool julia, float* frac, float* shade, Complex2 colStep, Complex2 rowStep);
