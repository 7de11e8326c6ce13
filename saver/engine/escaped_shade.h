#pragma once
#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"
#include "engine/surface_shade.h"

// What the kernel knows about one evaluated point.
struct EscapeSample {
  int count = 0;
  double frac = 0.0;  // smoothing fraction, 0 when not escaped
  double zre = 0.0;   // last z (after the extra iteration when escaped)
  double zim = 0.0;
};

// Everything the surface shade of one escaped point is computed from.
struct EscapedPoint {
  EscapeSample sample;  // the point's own result (count < maxIt)
  double x = 0.0;       // the point
  double y = 0.0;
  Complex2 colStep{0.0, 0.0};  // distance to the neighbouring sample along columns
  Complex2 rowStep{0.0, 0.0};  // ... and along rows
  int code = 0;
  bool julia = false;
  int maxIt = 0;
};

// Whether the shade of escaped points needs the kernel's results at the two
// half-step neighbours (the 3D light does). Point evaluation then computes
// them, batched where it can, and hands them to ShadeEscapedPoint.
bool ShadeNeedsNeighbours(const EscapeEvaluator& evaluator);

// The neighbour points: (x, y) + colStep / 2 and (x, y) + rowStep / 2.
inline Complex2 ColumnNeighbour(double x, double y, Complex2 colStep) {
  return {x + colStep.re / 2.0, y + colStep.im / 2.0};
}
inline Complex2 RowNeighbour(double x, double y, Complex2 rowStep) {
  return {x + rowStep.re / 2.0, y + rowStep.im / 2.0};
}

// The packed surface shade of an escaped point: integer part the light level
// 0..10000, fraction the tone. May change frac (texture settings). colHalf and
// rowHalf are the neighbour results when ShadeNeedsNeighbours, else null.
// Without texture and light this is 10000.999 with frac unchanged.
float ShadeEscapedPoint(const EscapeEvaluator& evaluator, const EscapedPoint& point,
                        const EscapeSample* colHalf, const EscapeSample* rowHalf, double& frac);

// The escaped points of a kernel batch, for BatchShadeLogs: point k is entry
// index[k] of the arrays; its neighbours (when the shade needs them) are
// entries 2k (column) and 2k + 1 (row) of the neighbour arrays.
struct EscapedBatch {
  const int* index = nullptr;
  int escaped = 0;
  const int* counts = nullptr;
  const double* fracs = nullptr;
  const double* zre = nullptr;
  const double* zim = nullptr;
  int maxIt = 0;
  const int* neighbourCounts = nullptr;  // null when the shade needs no neighbours
  const double* neighbourFracs = nullptr;
};

// The shade logarithms (ShadeLogs) of a batch's escaped points, one array
// per field, entry k for point k. The dots' powers are set only with the
// dots placed by the angle, the neighbours' heights only when the shade needs
// the neighbours (and the batch has them); the others are null.
struct ShadeLogColumns {
  float* angle = nullptr;
  float* height = nullptr;
  float* depthLog = nullptr;
  float* contrastCurve = nullptr;
  float* dotAngle = nullptr;
  float* dotBand = nullptr;
  float* columnHeight = nullptr;
  float* rowHeight = nullptr;
};

// The shade logarithms of every escaped point of a batch at the width of the
// active kernel mode, with exactly the bits ShadeLogsOf gives point by point.
// The arrays belong to the calling thread and last until its next call.
// Without shading, or without escaped points, every array is null.
ShadeLogColumns BatchShadeLogs(const EscapeEvaluator& evaluator, const EscapedBatch& batch);
