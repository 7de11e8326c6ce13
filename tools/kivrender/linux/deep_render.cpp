#include "deep_render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

#include "colour/worker_pool_runner.h"
#include "engine/bilinear_skip.h"
#include "engine/frame_view.h"
#include "engine/kernel_mode.h"
#include "engine/escaped_shade.h"
#include "engine/perturbation.h"
#include "engine/shade_context.h"
#include "engine/surface_shading.h"
#include "engine/point_evaluation.h"
#include "engine/surface_shade.h"
#include "engine/worker_pool.h"
#include "reference_choice.h"
#include "reference_orbit.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int ThreadsOf(const FrameRequest& request) {
  if (request.threads > 0) return std::min(request.threads, WorkerPool::kMaxWorkers);
  const unsigned hw = std::thread::hardware_concurrency();
  return std::clamp(static_cast<int>(hw), 1, WorkerPool::kMaxWorkers);
}

// Rows handed out one at a time: the counts of a deep view vary by orders of
// magnitude from row to row.
struct PixelJob {
  const ReferenceOrbit* orbit = nullptr;
  const BilinearTable* skips = nullptr;
  double offsetRe = 0.0;  // centre - reference
  double offsetIm = 0.0;
  PixelBuffers* planes = nullptr;
  PixelSteps steps{};       // in units of 2^scale
  PixelSteps planeSteps{};  // the same in plain doubles (0 below their range), for the light
  int scale = 0;            // the kernel's scaleExponent: nonzero only below double's range
  double centreRe = 0.0;
  double centreIm = 0.0;
  int maxIt = 1;
  DegreeLogs logs{};
  const EscapeEvaluator* evaluator = nullptr;  // with the frame's shading
  bool neighbours = false;                     // the shade takes the half-step neighbours
  int rowStep = 1;  // 8 for the pass that only finds the frame's brightest light
  bool (*stop)() = nullptr;
  std::atomic<int> nextRow{0};
  std::atomic<std::int64_t> rebases{0};
  std::atomic<bool> stopped{false};
};

// A point's loop result finished as the kernel finishes it: the extra
// iteration and the smoothing fraction. (pr, pi): its offset from the centre.
double PlaneOffset(const PixelJob& job, double offset) {
  return job.scale == 0 ? offset : std::ldexp(offset, job.scale);
}

EscapeSample Finished(const PixelJob& job, int count, double zr, double zi, double pr, double pi) {
  EscapeSample out;
  out.count = count;
  out.zre = zr;
  out.zim = zi;
  if (count < job.maxIt) {
    ApplyEscapeMap(0, out.zre, out.zim, job.centreRe + PlaneOffset(job, pr),
                   job.centreIm + PlaneOffset(job, pi));
    out.frac = EscapeFraction(out.zre, out.zim, job.logs);
  }
  return out;
}

void RunRows(void* context, int) {
  PixelJob& job = *static_cast<PixelJob*>(context);
  PixelBuffers& planes = *job.planes;
  const double halfW = planes.width / 2;
  const double halfH = planes.height / 2;
  std::int64_t rebases = 0;
  const std::size_t w = static_cast<std::size_t>(planes.width);
  std::vector<double> pr(w), pi(w), dr(w), di(w), zr(w), zi(w);
  std::vector<int> counts(w);
  std::vector<std::size_t> escaped;
  std::vector<double> nr, ni, npr, npi, nzr, nzi;
  std::vector<int> ncount;
  for (;;) {
    const int y = job.nextRow.fetch_add(1, std::memory_order_relaxed) * job.rowStep;
    if (y >= planes.height || job.stopped.load(std::memory_order_relaxed)) break;
    if (job.stop != nullptr && job.stop()) {
      job.stopped.store(true, std::memory_order_relaxed);
      break;
    }
    const double oy = y - halfH;
    for (std::size_t x = 0; x < w; ++x) {
      // The offset from the centre, in the same steps the plain frame takes.
      const double ox = static_cast<double>(x) - halfW;
      pr[x] = ox * job.steps.column.re + oy * job.steps.row.re;
      pi[x] = ox * job.steps.column.im + oy * job.steps.row.im;
      dr[x] = job.offsetRe + pr[x];
      di[x] = job.offsetIm + pi[x];
    }
    PerturbBatchJob batch{job.orbit, dr.data(),     di.data(), planes.width,
                          job.maxIt, counts.data(), zr.data(), zi.data()};
    batch.skips = job.skips;
    batch.scaleExponent = job.scale;
    PerturbBatch(batch);
    rebases += batch.rebases;
    // The half-step neighbours the relief light compares heights with, of
    // the row's escaped points, in one batch: column neighbour 2k, row
    // neighbour 2k + 1 of escaped point k.
    escaped.clear();
    if (job.neighbours) {
      nr.clear();
      ni.clear();
      npr.clear();
      npi.clear();
      for (std::size_t x = 0; x < w; ++x) {
        if (counts[x] >= job.maxIt) continue;
        escaped.push_back(x);
        const double cr = pr[x] + job.steps.column.re / 2.0, ci = pi[x] + job.steps.column.im / 2.0;
        const double rr = pr[x] + job.steps.row.re / 2.0, ri = pi[x] + job.steps.row.im / 2.0;
        npr.insert(npr.end(), {cr, rr});
        npi.insert(npi.end(), {ci, ri});
        nr.insert(nr.end(), {job.offsetRe + cr, job.offsetRe + rr});
        ni.insert(ni.end(), {job.offsetIm + ci, job.offsetIm + ri});
      }
      const std::size_t m = nr.size();
      ncount.resize(m);
      nzr.resize(m);
      nzi.resize(m);
      PerturbBatchJob around{job.orbit, nr.data(),     ni.data(),  static_cast<int>(m),
                             job.maxIt, ncount.data(), nzr.data(), nzi.data()};
      around.skips = job.skips;
      around.scaleExponent = job.scale;
      PerturbBatch(around);
    }
    std::size_t k = 0;
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = planes.Index(static_cast<int>(x), y);
      if (counts[x] >= job.maxIt) {
        StorePlanes(planes, i, PackCell(0, kStateChecked), 0.0f, kInsideShade);
        continue;
      }
      // The extra iteration and the fraction, as the plain kernel takes them.
      EscapedPoint point;
      point.sample = Finished(job, counts[x], zr[x], zi[x], pr[x], pi[x]);
      point.x = job.centreRe + PlaneOffset(job, pr[x]);
      point.y = job.centreIm + PlaneOffset(job, pi[x]);
      point.colStep = job.planeSteps.column;
      point.rowStep = job.planeSteps.row;
      point.maxIt = job.maxIt;
      double frac = point.sample.frac;
      float shade = kUnlitShade;
      if (job.neighbours) {
        const std::size_t c = 2 * k, r = 2 * k + 1;
        const EscapeSample col = Finished(job, ncount[c], nzr[c], nzi[c], npr[c], npi[c]);
        const EscapeSample row = Finished(job, ncount[r], nzr[r], nzi[r], npr[r], npi[r]);
        shade = ShadeEscapedPoint(*job.evaluator, point, &col, &row, frac);
      } else {
        shade = ShadeEscapedPoint(*job.evaluator, point, nullptr, nullptr, frac);
      }
      ++k;
      StorePlanes(planes, i, PackCell(static_cast<std::uint32_t>(counts[x]), kStateChecked),
                  static_cast<float>(frac), shade);
    }
  }
  job.rebases.fetch_add(rebases, std::memory_order_relaxed);
}

}  // namespace

bool DrawsDeep(const Settings& s) {
  return DeepRenderAvailable() && s.deep.Active() && s.location.Function == 0 && !s.location.Julia;
}

bool DeepRenderAvailable() { return true; }

FrameResult RenderDeep(Scene& scene, const FrameRequest& request, const ProgressReport&,
                       FrameStorage& storage, DeepFigures* figures, bool skip) {
  const auto start = Clock::now();
  FrameResult result;
  Settings& s = scene.settings;
  const DeepLocation& deep = s.deep;
  double centreRe = 0.0, centreIm = 0.0;
  if (!DecimalAsDouble(deep.centreRe, centreRe) || !DecimalAsDouble(deep.centreIm, centreIm)) {
    return result;
  }
  const int maxIt = s.location.Limit > 0 ? s.location.Limit : kDefaultIterationLimit;
  FractalLocation view = s.location;
  view.Zoom = deep.zoom;
  // Below double's range the steps and offsets are taken in units of
  // 2^scale, and the kernel is told so.
  int scale = 0;
  if (deep.zoomExponent != 0) {
    const ZoomPower power = DeepZoomPower(deep);
    view.Zoom = power.value;
    scale = power.exponent;
  }
  const PixelSteps steps = ComputePixelSteps(view, request.referenceHeight);
  const int bits = PrecisionBitsFor(view.Zoom / request.referenceHeight, scale);

  // The largest offset of a pixel from the centre.
  const double reach = std::hypot(request.size.width / 2 + 1, request.size.height / 2 + 1) *
                       view.Zoom / request.referenceHeight;
  ChosenReference chosen;
  if (!ChooseReference(deep.centreRe, deep.centreIm, bits, maxIt, reach, chosen, scale)) {
    return result;
  }
  const ReferenceOrbit& orbit = chosen.orbit;
  const double orbitMs = MsSince(start);
  // ... from the reference, which bounds every skip's reach.
  const auto tableStart = Clock::now();
  const double dcMax = reach + std::hypot(chosen.offsetRe, chosen.offsetIm);
  BilinearTable table;
  skip = skip && scale == 0;  // the skips take plain deltas
  if (skip) table = BuildBilinearTable(orbit, dcMax);
  skip = skip && SkippingPays(table, dcMax);
  const double tableMs = MsSince(tableStart);

  SetKernelMode(request.scalar ? KernelMode::Scalar : KernelMode::Auto);
  const int threads = ThreadsOf(request);
  WorkerPool pool;
  pool.SetCount(threads);
  pool.Start();
  WorkerPoolRunner runner(pool);
  PixelBuffers& planes = storage.planes;
  planes.Resize(request.size.width, request.size.height);

  PixelJob job;
  job.orbit = &orbit;
  job.offsetRe = chosen.offsetRe;
  job.offsetIm = chosen.offsetIm;
  job.skips = skip ? &table : nullptr;
  job.planes = &planes;
  job.steps = steps;
  job.scale = scale;
  job.planeSteps = steps;
  if (scale != 0) {
    for (Complex2* step : {&job.planeSteps.column, &job.planeSteps.row}) {
      step->re = std::ldexp(step->re, scale);
      step->im = std::ldexp(step->im, scale);
    }
  }
  job.centreRe = centreRe;
  job.centreIm = centreIm;
  job.maxIt = maxIt;
  const EscapeEvaluator evaluator;
  job.logs = DegreeLogsFor(evaluator, 0);
  job.stop = request.stop;
  // The texture and the relief light as the plain frame takes them. Its
  // lights are scaled so that the brightest point of the first coarse pass
  // reaches full light; here every eighth row stands in for that pass, so
  // the scale does not depend on how the rows are shared out.
  SurfaceShading shading;
  UpdateShadeContext(shading.context, s.texture, s.location.Rotate, 0);
  shading.statistics.ResetFrame();
  EscapeEvaluator shadingEvaluator;
  shadingEvaluator.shading = &shading;
  job.evaluator = &shadingEvaluator;
  job.neighbours = shading.context.needsNeighbours;
  const auto pixelsStart = Clock::now();
  job.rowStep = 8;
  runner.RunJobs(RunRows, &job, threads);
  shading.statistics.NormaliseToMaxRawLight();
  job.rowStep = 1;
  job.nextRow.store(0);
  runner.RunJobs(RunRows, &job, threads);
  const double pixelsMs = MsSince(pixelsStart);

  // Readers without deep zoom draw the clamped view around the same centre.
  s.location.Zoom = ClampZoom(deep.zoomExponent != 0 ? kMinDeepZoom : deep.zoom);
  const PixelSteps clamped = ComputePixelSteps(s.location, request.referenceHeight);
  const double halfW = request.size.width / 2;
  const double halfH = request.size.height / 2;
  s.location.AValue = centreRe - halfW * clamped.column.re - halfH * clamped.row.re;
  s.location.BValue = centreIm - halfW * clamped.column.im - halfH * clamped.row.im;
  s.location.Limit = maxIt;
  s.deep.ordinary = s.location;

  if (!job.stopped.load()) ColourForExport(scene, planes, threads, runner, storage, result.picture);
  pool.StopAll();
  if (figures != nullptr) {
    figures->orbitMs = orbitMs;
    figures->tableMs = tableMs;
    figures->skipped = skip;
    figures->pixelsMs = pixelsMs;
    figures->totalMs = MsSince(start);
    figures->orbitEntries = orbit.Size();
    figures->precisionBits = bits;
    figures->nucleusPeriod = chosen.period;
    figures->rebases = job.rebases.load();
  }
  return result;
}
