/*
 * Shades one escaped point on the single-point path: it places the two half-step neighbours, runs
 * the escape kernel on them with the point's own limit and the context's map code, and passes
 * everything to Shade.
 */
#include "engine/surface_shading.h"

float ShadeWithScalarNeighbours(const EscapeEvaluator& evaluator, SurfaceShading& shading,
                                const ShadePoint& point, Complex2 colStep, Complex2 rowStep,
                                bool julia, float& frac) {
  ShadeNeighbours neighbours;
  // Two more escape iterations are spent only when needed; otherwise both neighbours stay zeroed.
  if (shading.context.needsNeighbours) {
    const int code = shading.context.code;
    const Complex2 column = HalfStepNeighbour(point.x, point.y, colStep);
    const Complex2 row = HalfStepNeighbour(point.x, point.y, rowStep);
    neighbours.column.x = column.re;
    neighbours.column.y = column.im;
    neighbours.column.count = IterateEscape(evaluator, column.re, column.im, point.maxIt, code,
                                            julia, &neighbours.column.frac);
    neighbours.row.x = row.re;
    neighbours.row.y = row.im;
    neighbours.row.count =
        IterateEscape(evaluator, row.re, row.im, point.maxIt, code, julia, &neighbours.row.frac);
  }
  return Shade(shading.context, shading.statistics, point, neighbours, frac);
}
