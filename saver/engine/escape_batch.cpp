#include "engine/escape_batch.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/batch_tone.h"
#include "engine/deep_evaluation.h"
#include "engine/escape_lanes.h"
#include "engine/escape_finish.h"
#include "engine/fractal_location.h"
#include "engine/escaped_shade.h"
#include "engine/interior_shortcut.h"
#include "engine/kernel_mode.h"
#include "engine/maths_arrays.h"
#include "engine/point_evaluation.h"
#include "engine/surface_shading.h"
#include "engine/texture_shape.h"
#include "maths/lane_maths.h"

namespace {

// Per-thread working arrays; they only grow.
struct Scratch {
  std::vector<int> counts;
  std::vector<double> zre, zim, frac;
  std::vector<int> escapedIndex;
  std::vector<double> nx, ny, nzre, nzim, nfrac;
  std::vector<int> ncounts;
  std::vector<double> px, py, pzre, pzim;  // points left after the interior shortcut
  std::vector<int> where, pcounts;
  std::vector<float> pointFracs, textureT, textureSolid;
  std::vector<float> toneT, toneE, toneContrast, toneLight, toneSolid, toneCurves, packedShades;
};

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

template <class T>
T* Room(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

void RunLoop(const escape_lanes::Job& job) {
  switch (ActiveKernelMode()) {
    case KernelMode::Avx512:
      escape_lanes::RunAvx512(job);
      break;
    case KernelMode::Avx2:
      escape_lanes::RunAvx2(job);
      break;
    default:
      escape_lanes::RunScalar(job);
      break;
  }
}

// Whether a point of the batch may pass InMainCardioidOrBulb, from the
// batch's bounding box: most batches lie far from both regions and skip
// the test and the packing around it.
bool MayMeetCardioidOrBulb(const double* xs, const double* ys, int n) {
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  // A NaN point never passes the test, so the box may leave it out; a NaN
  // first point makes the box NaN, which counts as meeting the regions.
  for (int i = 1; i < n; ++i) {
    x0 = xs[i] < x0 ? xs[i] : x0;
    x1 = xs[i] > x1 ? xs[i] : x1;
    y0 = ys[i] < y0 ? ys[i] : y0;
    y1 = ys[i] > y1 ? ys[i] : y1;
  }
  return BoxMayMeetCardioidOrBulb(x0, x1, y0, y1);
}

// Counts, last z (after the extra iteration when escaped) and, when fracs is
// given, the smoothing fractions. insideZ: whether the caller needs the last
// z of points that do not escape (the interior shortcut does not compute it).
void IterateInto(const EscapeEvaluator& ev, const double* xs, const double* ys, int n, int maxIt,
                 int code, bool julia, bool insideZ, int* counts, double* fracs, double* zre,
                 double* zim) {
  if (n <= 0) return;
  if (code == kCircleTrapFunction) {
    for (int i = 0; i < n; ++i) {
      counts[i] = IterateEscape(ev, xs[i], ys[i], maxIt, code, julia, fracs ? &fracs[i] : nullptr,
                                &zre[i], &zim[i]);
    }
    return;
  }
  if (PerturbsPoints(ev, code, julia)) {
    // Offsets from a deep centre: no interior shortcut, whose regions are
    // points of the plane.
    IterateDeepBatch(ev, xs, ys, n, maxIt, counts, fracs, zre, zim);
    return;
  }
  const int mapCode = (code >= 0 && code < 8) ? code : 0;
  const DegreeLogs& logs = DegreeLogsFor(ev, code);
  escape_lanes::Job job;
  job.xs = xs;
  job.ys = ys;
  job.n = n;
  job.code = mapCode;
  job.julia = julia;
  job.cre = ev.juliaRe;
  job.cim = ev.juliaIm;
  job.maxIt = maxIt;
  const bool shortcuts = KernelShortcuts();
  job.periodicity = shortcuts;
  job.counts = counts;
  job.zre = zre;
  job.zim = zim;
  if (shortcuts && !insideZ && mapCode == 0 && !julia && MayMeetCardioidOrBulb(xs, ys, n)) {
    // Points of the main cardioid and the period-2 bulb are inside whatever
    // the limit; the loop runs on the others only, packed together.
    Scratch& s = ThreadScratch();
    const std::size_t size = static_cast<std::size_t>(n);
    double* px = Room(s.px, size);
    double* py = Room(s.py, size);
    int* where = Room(s.where, size);
    // Every point starts as inside; the loop's results overwrite the
    // others. Written without a branch on the test, which is unpredictable
    // along the cardioid's edge.
    int m = 0;
    for (int i = 0; i < n; ++i) {
      counts[i] = maxIt;
      zre[i] = zim[i] = std::numeric_limits<double>::quiet_NaN();
      px[m] = xs[i];
      py[m] = ys[i];
      where[m] = i;
      m += InMainCardioidOrBulb(xs[i], ys[i]) ? 0 : 1;
    }
    if (m < n) {
      const std::size_t msize = static_cast<std::size_t>(m);
      escape_lanes::Job packed = job;
      packed.xs = px;
      packed.ys = py;
      packed.n = m;
      packed.counts = Room(s.pcounts, msize);
      packed.zre = Room(s.pzre, msize);
      packed.zim = Room(s.pzim, msize);
      RunLoop(packed);
      for (int k = 0; k < m; ++k) {
        const int i = where[k];
        counts[i] = packed.counts[k];
        zre[i] = packed.zre[k];
        zim[i] = packed.zim[k];
      }
    } else {
      RunLoop(job);
    }
  } else {
    RunLoop(job);
  }

  // The extra iteration of escaped orbits, then their fractions.
  FinishEscapes(job, fracs, logs);
}

// Where a batch's points lie and how they were iterated.
struct BatchPlace {
  const double* xs;
  const double* ys;
  Complex2 colStep;
  Complex2 rowStep;
  int code;
  bool julia;
};

// Point i of a batch (escaped), as ShadeEscapedPoint takes it.
EscapedPoint PointOf(const EscapedBatch& batch, const BatchPlace& where, int i,
                     const double* frac) {
  EscapedPoint point;
  point.sample = {batch.counts[i], frac[i], batch.zre[i], batch.zim[i]};
  point.x = where.xs[i];
  point.y = where.ys[i];
  point.colStep = where.colStep;
  point.rowStep = where.rowStep;
  point.code = where.code;
  point.julia = where.julia;
  point.maxIt = batch.maxIt;
  return point;
}

// The shades of a flat surface (ShadeIsFlat), and the fractions as floats,
// in one pass over the batch. With the texture's height 0 the tone curve 0^e
// is 0 for every finite e, which a finite count + frac gives, so the shade is
// 1 - contrast x 0 pushed through FinishShade: the same for every point whose
// contrast factor is finite. The factor is (1 - depth)^ContrastPow scaled
// between ContrastLo and ContrastHi; for a base within 0..1 and a power of 0
// or more the curve lies within 0..1 and, with finite bounds, the factor is
// finite. Only the other points (a count + frac below 0 or above the limit, a
// negative power, NaN or infinite values) need the power itself. Points with
// a non-finite count + frac take the full path.
void FlatShades(const EscapeEvaluator& evaluator, const EscapedBatch& batch,
                const BatchPlace& where, int n, double* frac, float* shades, float* fracs) {
  const ShadeContext& context = evaluator.shading->context;
  const TextureSettings& settings = context.settings;
  ShadeTone tone = FlatShadeTone(settings);
  // The bounds of a curve within 0..1, far from the float limits.
  const bool boundedFactor = std::fabs(settings.ContrastLo) < 1e30f &&
                             std::fabs(settings.ContrastHi) < 1e30f && settings.ContrastPow >= 0.0f;
  tone.contrast = 0.0f;
  float unused = 0.0f;
  const float finiteShade = FinishShade(context, tone, 0.0f, unused);
  for (int i = 0; i < n; ++i) {
    float shade = kInsideShade;
    if (batch.counts[i] < batch.maxIt) {
      const float mu = ShadeMu(batch.counts[i], frac[i]);
      const float base = 1.0f - ShadeDepth(mu, batch.maxIt);
      if (!std::isfinite(mu)) {
        shade =
            ShadeEscapedPoint(evaluator, PointOf(batch, where, i, frac), nullptr, nullptr, frac[i]);
      } else if (boundedFactor && base >= 0.0f && base <= 1.0f) {
        shade = finiteShade;
      } else {
        tone.contrast = ShadeContrast(settings, maths::Pow(base, settings.ContrastPow));
        float unchanged = static_cast<float>(frac[i]);
        shade = FinishShade(context, tone, 0.0f, unchanged);
      }
    }
    shades[i] = shade;
    fracs[i] = static_cast<float>(frac[i]);
  }
}

// The shades of a batch's points one by one, as the single-point path takes
// them (the circle trap's light).
void ShadeEachPoint(const EscapeEvaluator& evaluator, const EscapedBatch& batch,
                    const BatchPlace& where, double* frac, float* shades) {
  Scratch& s = ThreadScratch();
  const bool neighbours = batch.neighbourCounts != nullptr;
  for (int k = 0; k < batch.escaped; ++k) {
    const int i = batch.index[k];
    const EscapedPoint point = PointOf(batch, where, i, frac);
    if (neighbours) {
      const EscapeSample col{s.ncounts[2 * k], s.nfrac[2 * k], s.nzre[2 * k], s.nzim[2 * k]};
      const EscapeSample row{s.ncounts[2 * k + 1], s.nfrac[2 * k + 1], s.nzre[2 * k + 1],
                             s.nzim[2 * k + 1]};
      shades[i] = ShadeEscapedPoint(evaluator, point, &col, &row, frac[i]);
    } else {
      shades[i] = ShadeEscapedPoint(evaluator, point, nullptr, nullptr, frac[i]);
    }
  }
}

// The shades of a batch's points: the logarithms of all escaped points, then
// their tones, all tone curves at once and the shades, each step over the
// whole batch at the kernel's width (batch_tone.h). Every step is the one
// ShadeEscapedPoint takes, so the bits are the same.
void ShadeBatch(const EscapeEvaluator& evaluator, const EscapedBatch& batch, int n,
                const BatchPlace& where, double* frac, float* shades) {
  Scratch& s = ThreadScratch();
  const int m = batch.escaped;
  for (int i = 0; i < n; ++i) shades[i] = kInsideShade;
  const ShadeContext& context = evaluator.shading->context;
  if (!TonesInLanes(context)) {
    ShadeEachPoint(evaluator, batch, where, frac, shades);
    return;
  }
  if (m <= 0) return;
  const std::size_t size = static_cast<std::size_t>(m);
  const ShadeLogColumns logs = BatchShadeLogs(evaluator, batch);
  double* px = Room(s.px, size);
  double* py = Room(s.py, size);
  float* fracs = Room(s.pointFracs, size);
  for (int k = 0; k < m; ++k) {
    const int i = batch.index[k];
    px[k] = where.xs[i];
    py[k] = where.ys[i];
    fracs[k] = static_cast<float>(frac[i]);
  }
  ToneColumns in;
  in.x = px;
  in.y = py;
  in.colStep = where.colStep;
  in.rowStep = where.rowStep;
  in.angle = logs.angle;
  in.height = logs.height;
  in.columnHeight = logs.columnHeight;
  in.rowHeight = logs.rowHeight;
  in.depthLog = logs.depthLog;
  in.contrastCurve = logs.contrastCurve;
  in.dotAngle = logs.dotAngle;
  in.dotBand = logs.dotBand;
  if (!TextureInLanes(context)) {
    float* textureT = Room(s.textureT, size);
    float* textureSolid = Room(s.textureSolid, size);
    for (int k = 0; k < m; ++k) {
      const int i = batch.index[k];
      const TextureSample t =
          TextureShape(context, logs.angle[k], fracs[k], batch.zre[i], batch.zim[i]);
      textureT[k] = t.T;
      textureSolid[k] = t.solid;
    }
    in.textureT = textureT;
    in.textureSolid = textureSolid;
  }
  ToneOutputs tones;
  tones.T = Room(s.toneT, size);
  tones.e = Room(s.toneE, size);
  tones.contrast = Room(s.toneContrast, size);
  tones.light = Room(s.toneLight, size);
  tones.solid = Room(s.toneSolid, size);
  BatchTones(context, evaluator.shading->statistics, in, m, tones);
  float* curves = Room(s.toneCurves, size);
  maths_arrays::PowOfFloats(tones.T, tones.e, curves, m);
  float* packed = Room(s.packedShades, size);
  BatchFinishShades(context, tones, curves, m, fracs, packed);
  for (int k = 0; k < m; ++k) {
    const int i = batch.index[k];
    shades[i] = packed[k];
    frac[i] = fracs[k];
  }
}

}  // namespace

void IterateEscapeBatch(const EscapeEvaluator& evaluator, const double* xs, const double* ys, int n,
                        int maxIt, int code, bool julia, int* counts, double* fracs, double* zres,
                        double* zims) {
  if (n <= 0) return;
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  Scratch& s = ThreadScratch();
  const std::size_t size = static_cast<std::size_t>(n);
  const bool insideZ = zres != nullptr || zims != nullptr;
  if (counts == nullptr) counts = Room(s.counts, size);
  if (zres == nullptr) zres = Room(s.zre, size);
  if (zims == nullptr) zims = Room(s.zim, size);
  IterateInto(evaluator, xs, ys, n, maxIt, code, julia, insideZ, counts, fracs, zres, zims);
}

void EvaluatePointBatch(const EscapeEvaluator& evaluator, const double* xs, const double* ys, int n,
                        int maxIt, int code, bool julia, Complex2 colStep, Complex2 rowStep,
                        int* counts, float* fracs, float* shades) {
  if (n <= 0) return;
  if (maxIt <= 0) maxIt = kDefaultIterationLimit;
  Scratch& s = ThreadScratch();
  const std::size_t size = static_cast<std::size_t>(n);
  if (counts == nullptr) counts = Room(s.counts, size);
  double* zre = Room(s.zre, size);
  double* zim = Room(s.zim, size);
  double* frac = fracs != nullptr ? Room(s.frac, size) : nullptr;
  IterateInto(evaluator, xs, ys, n, maxIt, code, julia, false, counts, frac, zre, zim);

  if (frac == nullptr) {
    if (shades != nullptr) {
      for (int i = 0; i < n; ++i) shades[i] = kInsideShade;
    }
    return;
  }
  EscapedBatch batch;
  batch.counts = counts;
  batch.fracs = frac;
  batch.zre = zre;
  batch.zim = zim;
  batch.maxIt = maxIt;
  const BatchPlace where{xs, ys, colStep, rowStep, code, julia};
  if (shades != nullptr && evaluator.shading != nullptr &&
      ShadeIsFlat(evaluator.shading->context.settings)) {
    // Without texture and light no neighbour samples are wanted.
    FlatShades(evaluator, batch, where, n, frac, shades, fracs);
    return;
  }
  if (shades != nullptr) {
    // Neighbour samples of the escaped points, when the shade wants them:
    // entries 2k and 2k + 1 belong to the k-th escaped point.
    int escaped = 0;
    const bool neighbours = ShadeNeedsNeighbours(evaluator);
    int* index = Room(s.escapedIndex, size);
    for (int i = 0; i < n; ++i) {
      index[escaped] = i;
      escaped += counts[i] < maxIt ? 1 : 0;
    }
    if (neighbours) {
      const std::size_t m = 2 * static_cast<std::size_t>(escaped);
      double* nx = Room(s.nx, m);
      double* ny = Room(s.ny, m);
      for (int k = 0; k < escaped; ++k) {
        const int i = index[k];
        const Complex2 pc = ColumnNeighbour(xs[i], ys[i], colStep);
        const Complex2 pr = RowNeighbour(xs[i], ys[i], rowStep);
        nx[2 * k] = pc.re;
        ny[2 * k] = pc.im;
        nx[2 * k + 1] = pr.re;
        ny[2 * k + 1] = pr.im;
      }
      IterateInto(evaluator, nx, ny, 2 * escaped, maxIt, code, julia, true, Room(s.ncounts, m),
                  Room(s.nfrac, m), Room(s.nzre, m), Room(s.nzim, m));
    }
    batch.index = index;
    batch.escaped = escaped;
    if (neighbours) {
      batch.neighbourCounts = s.ncounts.data();
      batch.neighbourFracs = s.nfrac.data();
    }
    if (evaluator.shading == nullptr) {
      for (int i = 0; i < n; ++i) shades[i] = counts[i] < maxIt ? kUnlitShade : kInsideShade;
    } else {
      ShadeBatch(evaluator, batch, n, where, frac, shades);
    }
  }
  for (int i = 0; i < n; ++i) fracs[i] = static_cast<float>(frac[i]);
}
