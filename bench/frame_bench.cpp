// Whole 1920 x 1080 frames of the reference views through every pass
// (coarse grids, every cell, antialiasing at the default settings), and the
// time to the first complete coarse picture as a share of the frame.
//
//   build/linux/bench/kiv_bench --benchmark_filter=Frame
//
// The two modes to compare: SIMD kernels on 2 threads, and the forced scalar
// kernel on 1 thread.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>

#include "engine/frame_renderer.h"
#include "engine/kernel_mode.h"

namespace {

// The reference views (docs/views/*.kiv), taken by hand until location files
// can be read. The files store Zoom as its reciprocal.
struct ReferenceView {
  const char* name;
  double a, b, storedZoom;
  int limit, iterationRange;
};
const ReferenceView kV1{"V1 whole", -2.97222222222222232, -1.25, 0.551020408163265363, 1000, 900};
const ReferenceView kV2{
    "V2 boundary", -0.743652775888888784, 0.131820903999999989, 137755.102040816302, 5000, 4000};

// CPU time of the whole process (all threads), in seconds. On a machine
// shared with other work, wall time depends on the load; CPU time shows the
// work itself.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct CoarseClock : RenderHost {
  std::chrono::steady_clock::time_point start, coarse;
  void ColourProgressive() override { coarse = std::chrono::steady_clock::now(); }
};

void RenderReferenceFrame(benchmark::State& state, const ReferenceView& view, KernelMode mode,
                          int threads) {
  SetKernelMode(mode);
  FractalLocation location;
  RenderSettings settings;
  settings.IterationRange = view.iterationRange;
  TextureSettings texture;
  WorkerPool pool;
  pool.SetCount(threads);
  pool.Start();
  CoarseClock host;
  PixelBuffers planes;
  FrameRenderer renderer(location, kSaverReferenceHeight, settings, texture, pool, host, 2);
  renderer.SetPlanes(&planes);

  double frameSeconds = 0.0;
  double coarseSeconds = 0.0;
  double cpuSeconds = 0.0;
  for (auto _ : state) {
    location.AValue = view.a;
    location.BValue = view.b;
    location.Zoom = 1.0 / view.storedZoom;
    location.Limit = view.limit;
    planes.Resize(1920, 1080);
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    renderer.StartFrame();
    while (renderer.FrameActive()) renderer.RenderTick();
    const auto end = std::chrono::steady_clock::now();
    cpuSeconds += ProcessCpuSeconds() - cpuStart;
    frameSeconds += std::chrono::duration<double>(end - start).count();
    coarseSeconds += std::chrono::duration<double>(host.coarse - start).count();
  }
  pool.StopAll();
  state.counters["coarse_share"] = coarseSeconds / frameSeconds;
  state.counters["coarse_ms"] = 1000.0 * coarseSeconds / static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = 1000.0 * cpuSeconds / static_cast<double>(state.iterations());
  state.counters["limit"] = location.Limit;
  state.SetLabel(std::string(view.name) + ", " + KernelModeName(ActiveKernelMode()) + " x" +
                 std::to_string(threads));
  SetKernelMode(KernelMode::Auto);
}

void BM_FrameV1Simd2(benchmark::State& s) { RenderReferenceFrame(s, kV1, KernelMode::Auto, 2); }
void BM_FrameV1Scalar1(benchmark::State& s) { RenderReferenceFrame(s, kV1, KernelMode::Scalar, 1); }
void BM_FrameV2Simd2(benchmark::State& s) { RenderReferenceFrame(s, kV2, KernelMode::Auto, 2); }
void BM_FrameV2Scalar1(benchmark::State& s) { RenderReferenceFrame(s, kV2, KernelMode::Scalar, 1); }

}  // namespace

// Few iterations: a forced-scalar V2 frame takes about a minute of CPU.
BENCHMARK(BM_FrameV1Simd2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FrameV1Scalar1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FrameV2Simd2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FrameV2Scalar1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
