/*
 * Times the bare iteration loop over one whole frame and returns the summed counts with the wall
 * time. The kernel mode is fixed first, because the loop is picked from it, and a deep view's
 * reference is made before the clock starts. The rows are then split into one contiguous band per
 * thread; each band has its own buffers and its own slot for the sum, so the workers share only
 * data they read.
 */
#include "kernel_rate.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "deep_render.h"
#include "engine/deep_evaluation.h"
#include "engine/deep_local_frame.h"
#include "engine/escape_lanes.h"
#include "engine/kernel_mode.h"

namespace {

using RunLoop = void (*)(const escape_lanes::Job&);

// A mode without a vector loop here falls through to the scalar one; without KIV_SIMD_KERNELS the
// vector functions are not even named.
RunLoop LoopFor(KernelMode mode) {
#if KIV_SIMD_KERNELS
  if (mode == KernelMode::Avx512) return &escape_lanes::RunAvx512;
  if (mode == KernelMode::Avx2) return &escape_lanes::RunAvx2;
#else
  (void)mode;
#endif
  return &escape_lanes::RunScalar;
}

// Rows first..end-1 of the frame, one row per kernel call; returns the sum
// of the counts. A deep view (deep: its evaluator) perturbs the local
// frame's points, as its frame does.
std::int64_t RunRows(const FractalLocation& location, const FrameRequest& request, RunLoop loop,
                     const EscapeEvaluator* deep, int first, int end) {
  const int w = request.size.width;
  const PixelSteps steps = ComputePixelSteps(location, request.referenceHeight);
  // One row of buffers per band, overwritten for each row.
  std::vector<double> xs(w), ys(w), zre(w), zim(w);
  std::vector<int> counts(w);
  // A Function outside 0..7 runs as code 0, so 9 is timed as 0.
  const int code = location.Function >= 0 && location.Function <= 7 ? location.Function : 0;
  std::int64_t total = 0;
  for (int y = first; y < end; ++y) {
    for (int x = 0; x < w; ++x) {
      const Complex2 p = PixelToComplex(location, steps, x, y);
      xs[x] = p.re;
      ys[x] = p.im;
    }
    if (deep != nullptr) {
      IterateDeepBatch(*deep, xs.data(), ys.data(), w, std::max(1, location.Limit), counts.data(),
                       nullptr, zre.data(), zim.data());
      for (int c : counts) total += c;
      continue;
    }
    escape_lanes::Job job;
    job.xs = xs.data();
    job.ys = ys.data();
    job.n = w;
    job.code = code;
    job.julia = location.Julia;
    job.cre = location.xJulia;
    job.cim = location.yJulia;
    job.maxIt = std::max(1, location.Limit);
    job.counts = counts.data();
    job.zre = zre.data();
    job.zim = zim.data();
    loop(job);
    for (int c : counts) total += c;
  }
  return total;
}

}  // namespace

KernelRate MeasureKernelRate(const Scene& scene, const FrameRequest& request) {
  SetKernelMode(request.scalar ? KernelMode::Scalar : KernelMode::Auto);
  const KernelMode mode = ActiveKernelMode();
  const RunLoop loop = LoopFor(mode);
  // hardware_concurrency may return 0 when the count is unknown; the outer max turns that into one
  // thread.
  const int threads =
      std::max(1, request.threads > 0 ? request.threads
                                      : static_cast<int>(std::thread::hardware_concurrency()));
  const int h = request.size.height;
  // A deep view's kernel is the perturbation loop over its local frame.
  const Settings& s = scene.settings;
  FractalLocation location = s.location;
  DeepReference reference;
  EscapeEvaluator deepEvaluator;
  const EscapeEvaluator* deep = nullptr;
  // If no reference can be made, deep stays null and the ordinary loop is timed on the unchanged
  // location.
  if (DrawsDeep(s) && MakeFrameReference(s, request, s.location.Limit, reference, nullptr)) {
    location = DeepLocalFrame(s.location, DeepScaleOf(s.deep).zoom, request.size.width, h,
                              request.referenceHeight);
    deepEvaluator.deep = &reference;
    deep = &deepEvaluator;
  }
  std::vector<std::int64_t> sums(static_cast<std::size_t>(threads), 0);
  const auto start = std::chrono::steady_clock::now();
  {
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
      workers.emplace_back([&, t] {
        // Each band ends where the next begins, so no row is lost or counted twice: 10 rows on 4
        // threads give 0-2, 2-5, 5-7 and 7-10, ends excluded. With more threads than rows some
        // bands are empty.
        sums[t] = RunRows(location, request, loop, deep, t * h / threads, (t + 1) * h / threads);
      });
    }
    // The calling thread takes the first band itself, hence only threads - 1 workers.
    sums[0] = RunRows(location, request, loop, deep, 0, h / threads);
    // The sums may be read only after these joins.
    for (std::thread& w : workers) w.join();
  }
  const auto stop = std::chrono::steady_clock::now();
  KernelRate rate;
  for (std::int64_t s : sums) rate.iterations += s;
  rate.milliseconds = std::chrono::duration<double, std::milli>(stop - start).count();
  rate.mode = KernelModeName(mode);
  return rate;
}
