#pragma once
#include "engine/escape_evaluator.h"

// The escape loop of a deep view's points (EscapeEvaluator::deep set): the
// points are offsets from the deep centre and are perturbed about the
// reference. Counts, the last z after the extra iteration and the fractions
// come out as IterateEscape / IterateEscapeBatch give them for the plain
// kernel, so shading and colouring take them unchanged.

// Whether the evaluator's points of this map and form are perturbed: only the
// Mandelbrot form of z^2 + c is drawn deep.
inline bool PerturbsPoints(const EscapeEvaluator& evaluator, int code, bool julia) {
  return evaluator.deep != nullptr && code == 0 && !julia;
}

// One point at offset (x, y); the same bits as the batch gives it.
int IterateDeepPoint(const EscapeEvaluator& evaluator, double x, double y, int maxIt, double* frac,
                     double* zre, double* zim);

// n points at offsets (xs[k], ys[k]). counts, zre and zim are required;
// fracs may be null (no logarithms then).
void IterateDeepBatch(const EscapeEvaluator& evaluator, const double* xs, const double* ys, int n,
                      int maxIt, int* counts, double* fracs, double* zre, double* zim);
