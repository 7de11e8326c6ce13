#pragma once
#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"

// Batched kernels: many points of one map, form and limit in one call. They
// run the escape loop of the active kernel mode (kernel_mode.h): SIMD lanes
// that are refilled with the next point as soon as an orbit is done, and the
// smoothing logarithms in a pass after the loop. Every output equals, bit for
// bit, what IterateEscape / EvaluatePoint give for the same point.
//
// Feed a few hundred points per call (a row segment of the band walk, a
// supersampling grid, an interior-box border): the lanes stay full for all
// but the last few orbits of a batch, and a call is short enough to honour a
// time slice. Any n >= 0 works; tiny batches just gain less. Scratch memory
// is per thread and grows once, so calls do not allocate in the steady state.
// Safe to call from many threads at once with a shared evaluator.

// For each i < n: the point (xs[i], ys[i]); the outputs as IterateEscape:
// counts[i] (count >= maxIt: not escaped; maxIt 0 means 256), fracs[i] the
// smoothing fraction (0 when not escaped), zres[i]/zims[i] the last z (after
// the extra iteration when escaped). Any output pointer may be null; without
// fracs no logarithms are taken. Code 100 is evaluated point by point.
void IterateEscapeBatch(const EscapeEvaluator& evaluator, const double* xs, const double* ys, int n,
                        int maxIt, int code, bool julia, int* counts, double* fracs, double* zres,
                        double* zims);

// For each i < n, what EvaluatePoint (evaluator, xs[i], ys[i], maxIt, code,
// julia, &fracs[i], &shades[i], colStep, rowStep) gives: counts[i], and the
// float fraction and shade. fracs and shades may be null (as in
// EvaluatePoint: no frac means shade -1). When the shade needs the half-step
// neighbours of escaped points, they are evaluated through the batch path too.
void EvaluatePointBatch(const EscapeEvaluator& evaluator, const double* xs, const double* ys, int n,
                        int maxIt, int code, bool julia, Complex2 colStep, Complex2 rowStep,
                        int* counts, float* fracs, float* shades);
