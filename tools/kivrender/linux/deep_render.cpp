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
#include "engine/perturbation.h"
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
  PixelSteps steps{};
  double centreRe = 0.0;
  double centreIm = 0.0;
  int maxIt = 1;
  DegreeLogs logs{};
  bool (*stop)() = nullptr;
  std::atomic<int> nextRow{0};
  std::atomic<std::int64_t> rebases{0};
  std::atomic<bool> stopped{false};
};

void RunRows(void* context, int) {
  PixelJob& job = *static_cast<PixelJob*>(context);
  PixelBuffers& planes = *job.planes;
  const double halfW = planes.width / 2;
  const double halfH = planes.height / 2;
  std::int64_t rebases = 0;
  const std::size_t w = static_cast<std::size_t>(planes.width);
  std::vector<double> pr(w), pi(w), dr(w), di(w), zr(w), zi(w);
  std::vector<int> counts(w);
  for (;;) {
    const int y = job.nextRow.fetch_add(1, std::memory_order_relaxed);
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
    PerturbBatch(batch);
    rebases += batch.rebases;
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = planes.Index(static_cast<int>(x), y);
      if (counts[x] >= job.maxIt) {
        StorePlanes(planes, i, PackCell(0, kStateChecked), 0.0f, kInsideShade);
        continue;
      }
      // The extra iteration and the fraction, as the plain kernel takes them.
      double er = zr[x], ei = zi[x];
      ApplyEscapeMap(0, er, ei, job.centreRe + pr[x], job.centreIm + pi[x]);
      const double frac = EscapeFraction(er, ei, job.logs);
      StorePlanes(planes, i, PackCell(static_cast<std::uint32_t>(counts[x]), kStateChecked),
                  static_cast<float>(frac), kUnlitShade);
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
  const PixelSteps steps = ComputePixelSteps(view, request.referenceHeight);
  const int bits = PrecisionBitsFor(deep.zoom / request.referenceHeight);

  // The largest offset of a pixel from the centre.
  const double reach = std::hypot(request.size.width / 2 + 1, request.size.height / 2 + 1) *
                       deep.zoom / request.referenceHeight;
  ChosenReference chosen;
  if (!ChooseReference(deep.centreRe, deep.centreIm, bits, maxIt, reach, chosen)) return result;
  const ReferenceOrbit& orbit = chosen.orbit;
  const double orbitMs = MsSince(start);
  // ... from the reference, which bounds every skip's reach.
  const auto tableStart = Clock::now();
  const double dcMax = reach + std::hypot(chosen.offsetRe, chosen.offsetIm);
  BilinearTable table;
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
  job.centreRe = centreRe;
  job.centreIm = centreIm;
  job.maxIt = maxIt;
  const EscapeEvaluator evaluator;
  job.logs = DegreeLogsFor(evaluator, 0);
  job.stop = request.stop;
  const auto pixelsStart = Clock::now();
  runner.RunJobs(RunRows, &job, threads);
  const double pixelsMs = MsSince(pixelsStart);

  // Readers without deep zoom draw the clamped view around the same centre.
  s.location.Zoom = ClampZoom(deep.zoom);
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
