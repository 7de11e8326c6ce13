/*
 * Prepares the surface shade of escaped points, singly or as a batch. ShadeEscapedPoint packs a
 * point and its two half-step neighbours and leaves the calculation to Shade. BatchShadeLogs
 * gathers the escaped entries through the batch's index into dense arrays, then runs the
 * arctangents, powers and logarithms over whole arrays. Without shading on the evaluator, the
 * first returns kUnlitShade and the second null columns.
 */
#include "engine/escaped_shade.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/maths_arrays.h"
#include "engine/surface_shading.h"

bool ShadeNeedsNeighbours(const EscapeEvaluator& evaluator) {
  return evaluator.shading != nullptr && evaluator.shading->context.needsNeighbours;
}

namespace {

// A null sample still gets its position; count and frac then keep ShadeNeighbour's own defaults.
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

namespace {

struct ShadeInput {
  ShadePoint point;
  ShadeNeighbours neighbours;
};

ShadeInput InputOf(const EscapedPoint& point, const EscapeSample* colHalf,
                   const EscapeSample* rowHalf) {
  ShadeInput in;
  ShadePoint& p = in.point;
  p.x = point.x;
  p.y = point.y;
  p.count = point.sample.count;
  p.frac = point.sample.frac;
  p.zx = point.sample.zre;
  p.zy = point.sample.zim;
  // EscapedPoint starts with maxIt 0, so zero or less counts as unset and takes the default limit.
  p.maxIt = point.maxIt > 0 ? point.maxIt : kDefaultIterationLimit;
  in.neighbours.column = AsNeighbour(ColumnNeighbour(point.x, point.y, point.colStep), colHalf);
  in.neighbours.row = AsNeighbour(RowNeighbour(point.x, point.y, point.rowStep), rowHalf);
  return in;
}

}  // namespace

float ShadeEscapedPoint(const EscapeEvaluator& evaluator, const EscapedPoint& point,
                        const EscapeSample* colHalf, const EscapeSample* rowHalf, double& frac) {
  SurfaceShading* shading = evaluator.shading;
  if (shading == nullptr) return kUnlitShade;
  const ShadeInput in = InputOf(point, colHalf, rowHalf);

  // The stored smoothing value is single precision; the texture adjusts that
  // value, so the result is exactly representable as a float again.
  float f = static_cast<float>(frac);
  const float shade = Shade(shading->context, shading->statistics, in.point, in.neighbours, f);
  frac = f;
  return shade;
}

namespace {

// Per-thread working arrays; they only grow.
struct LogScratch {
  std::vector<double> zx, zy, angles;
  std::vector<float> mu, depth10, flat, power, logs, neighbourMu;
  std::vector<float> angle, height, depthLog, contrastCurve, dotAngle, dotBand, columnHeight,
      rowHeight;
};

LogScratch& ThreadLogScratch() {
  thread_local LogScratch scratch;
  return scratch;
}

template <class T>
T* Room(std::vector<T>& v, std::size_t n) {
  // Growing may move the storage and invalidate pointers taken earlier from the same vector, so
  // BatchShadeLogs asks for each array once per call. Entries hold old values until they are
  // overwritten.
  if (v.size() < n) v.resize(n);
  return v.data();
}

}  // namespace

ShadeLogColumns BatchShadeLogs(const EscapeEvaluator& evaluator, const EscapedBatch& batch) {
  ShadeLogColumns out;
  const SurfaceShading* shading = evaluator.shading;
  const int m = batch.escaped;
  if (shading == nullptr || m <= 0) return out;
  const ShadeContext& context = shading->context;
  LogScratch& s = ThreadLogScratch();
  const std::size_t size = static_cast<std::size_t>(m);
  double* zx = Room(s.zx, size);
  double* zy = Room(s.zy, size);
  double* angles = Room(s.angles, size);
  float* mu = Room(s.mu, size);
  float* depth10 = Room(s.depth10, size);
  float* flat = Room(s.flat, size);
  float* power = Room(s.power, size);
  out.angle = Room(s.angle, size);
  out.height = Room(s.height, size);
  out.depthLog = Room(s.depthLog, size);
  out.contrastCurve = Room(s.contrastCurve, size);
  // The same single-precision steps as ShadeLogsOf, then the transcendental
  // parts over the whole batch.
  for (int k = 0; k < m; ++k) {
    // k counts escaped points, i is the batch entry: with index {2, 5}, k = 1 reads entry 5.
    const int i = batch.index[k];
    zx[k] = batch.zre[i];
    zy[k] = batch.zim[i];
    mu[k] = ShadeMu(batch.counts[i], batch.fracs[i]);
    const float depth = ShadeDepth(mu[k], batch.maxIt);
    // A depth of 0.25 gives 10.25 for the logarithm and 0.75 as the base of the contrast power.
    depth10[k] = depth + 10.0f;
    flat[k] = 1.0f - depth;
    power[k] = context.settings.ContrastPow;
  }
  maths_arrays::Atan2(zy, zx, angles, m);
  maths_arrays::PowOfFloats(flat, power, out.contrastCurve, m);
  maths_arrays::LogOfFloats(depth10, out.depthLog, m);
  for (int k = 0; k < m; ++k) out.angle[k] = ShadeAngle(angles[k]);
  maths_arrays::LogOfFloats(mu, out.height, m);
  // A mu of 1 gives height 0 and larger values go below it; the neighbours' heights take the same
  // sign.
  for (int k = 0; k < m; ++k) out.height[k] = -out.height[k];
  if (context.settings.Texture && context.settings.Shape == kShapeDots) {
    // DotPowersOf over the batch.
    out.dotAngle = Room(s.dotAngle, size);
    out.dotBand = Room(s.dotBand, size);
    // flat and power are free for reuse only because the contrast curve has already been computed
    // from them; this block must stay after that call.
    float* base = flat;
    float* exponent = power;
    for (int k = 0; k < m; ++k) {
      // A negative base with a fractional exponent would give NaN, hence the magnitude.
      base[k] = std::fabs(out.angle[k]);
      exponent[k] = 0.9f;
    }
    maths_arrays::PowOfFloats(base, exponent, out.dotAngle, m);
    for (int k = 0; k < m; ++k) {
      base[k] = static_cast<float>(batch.fracs[batch.index[k]]);
      exponent[k] = 0.85f;
    }
    maths_arrays::PowOfFloats(base, exponent, out.dotBand, m);
  }
  if (context.needsNeighbours && batch.neighbourCounts != nullptr) {
    // The neighbour arrays are already dense, so they are read without batch.index, and one
    // logarithm call covers columns and rows: point 2 owns entries 4 and 5.
    const std::size_t pairs = 2 * size;
    float* nmu = Room(s.neighbourMu, pairs);
    for (std::size_t j = 0; j < pairs; ++j) {
      nmu[j] = ShadeMu(batch.neighbourCounts[j], batch.neighbourFracs[j]);
    }
    float* nlogs = Room(s.logs, pairs);
    maths_arrays::LogOfFloats(nmu, nlogs, 2 * m);
    out.columnHeight = Room(s.columnHeight, size);
    out.rowHeight = Room(s.rowHeight, size);
    for (int k = 0; k < m; ++k) {
      out.columnHeight[k] = -nlogs[2 * k];
      out.rowHeight[k] = -nlogs[2 * k + 1];
    }
  }
  return out;
}
