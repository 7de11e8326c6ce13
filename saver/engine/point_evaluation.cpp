/*
 * Iterates one point and, if a shade is wanted and the point escaped, shades it from its final z,
 * running the kernel twice more when the shade needs neighbours.
 */
#include "engine/point_evaluation.h"

#include "engine/escaped_shade.h"

int EvaluatePoint(const EscapeEvaluator& evaluator, double x, double y, int maxIt, int code,
                  bool julia, float* frac, float* shade, Complex2 colStep, Complex2 rowStep) {
  // The inside test below compares with maxIt, so the default must be in place first: against 0, a
  // point escaping at count 12 would pass for inside.
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  if (frac == nullptr) {
    const int count = IterateEscape(evaluator, x, y, maxIt, code, julia);
    if (shade != nullptr) *shade = kInsideShade;
    return count;
  }
  EscapedPoint point;
  point.sample.count = IterateEscape(evaluator, x, y, maxIt, code, julia, &point.sample.frac,
                                     &point.sample.zre, &point.sample.zim);
  double f = point.sample.frac;
  if (shade != nullptr) {
    if (point.sample.count >= maxIt) {
      *shade = kInsideShade;
    } else {
      point.x = x;
      point.y = y;
      point.colStep = colStep;
      point.rowStep = rowStep;
      point.code = code;
      point.julia = julia;
      point.maxIt = maxIt;
      // A neighbour may itself reach maxIt; its sample is passed on as it is.
      if (ShadeNeedsNeighbours(evaluator)) {
        EscapeSample col, row;
        const Complex2 pc = ColumnNeighbour(x, y, colStep);
        const Complex2 pr = RowNeighbour(x, y, rowStep);
        col.count = IterateEscape(evaluator, pc.re, pc.im, maxIt, code, julia, &col.frac, &col.zre,
                                  &col.zim);
        row.count = IterateEscape(evaluator, pr.re, pr.im, maxIt, code, julia, &row.frac, &row.zre,
                                  &row.zim);
        *shade = ShadeEscapedPoint(evaluator, point, &col, &row, f);
      } else {
        *shade = ShadeEscapedPoint(evaluator, point, nullptr, nullptr, f);
      }
    }
  }
  *frac = static_cast<float>(f);
  // An inside point returns its count as iterated, not the 0 that PixelBuffers stores for it.
  return point.sample.count;
}
