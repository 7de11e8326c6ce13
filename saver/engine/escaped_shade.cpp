#include "engine/escaped_shade.h"

#include "engine/surface_shading.h"

bool ShadeNeedsNeighbours(const EscapeEvaluator& evaluator) {
  return evaluator.shading != nullptr && evaluator.shading->context.needsNeighbours;
}

namespace {

ShadeNeighbour AsNeighbour(Complex2 at, const EscapeSample* sample) {
  ShadeNeighbour n;
  n.x = at.re;
  n.y = at.im;
  if (sample != nullptr) {
    n.count = sample->count;
    n.frac = sample->frac;
  }
  return n;
}

}  // namespace

float ShadeEscapedPoint(const EscapeEvaluator& evaluator, const EscapedPoint& point,
                        const EscapeSample* colHalf, const EscapeSample* rowHalf, double& frac) {
  SurfaceShading* shading = evaluator.shading;
  if (shading == nullptr) return kUnlitShade;

  ShadePoint p;
  p.x = point.x;
  p.y = point.y;
  p.count = point.sample.count;
  p.frac = point.sample.frac;
  p.zx = point.sample.zre;
  p.zy = point.sample.zim;
  p.maxIt = point.maxIt > 0 ? point.maxIt : kDefaultIterationLimit;

  ShadeNeighbours neighbours;
  neighbours.column = AsNeighbour(ColumnNeighbour(point.x, point.y, point.colStep), colHalf);
  neighbours.row = AsNeighbour(RowNeighbour(point.x, point.y, point.rowStep), rowHalf);

  // The stored smoothing value is single precision; the texture adjusts that
  // value, so the result is exactly representable as a float again.
  float f = static_cast<float>(frac);
  const float shade = Shade(shading->context, shading->statistics, p, neighbours, f);
  frac = f;
  return shade;
}
