// Cost of the surface shade: the shade arithmetic alone per texture shape,
// whole point evaluations with and without the 3D light's two neighbour runs
// of the kernel, and whole frames at the default texture settings with the
// SIMD kernels against the forced scalar loop.
//
//   build/linux/bench/kiv_bench --benchmark_filter='Shade|EvaluateGrid|ShadedFrame'
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/escape_evaluator.h"
#include "engine/frame_renderer.h"
#include "engine/kernel_mode.h"
#include "engine/point_evaluation.h"
#include "engine/surface_shade.h"
#include "engine/surface_shading.h"

namespace {

constexpr int kSide = 128;
constexpr int kLimit = 1000;
constexpr double kCentreRe = -0.7436;
constexpr double kCentreIm = 0.1318;
constexpr double kSpan = 0.01;  // plane width of the sampled square

Complex2 ColumnStep() { return {kSpan / kSide, 0.0}; }
Complex2 RowStep() { return {0.0, kSpan / kSide}; }

struct Sample {
  ShadePoint point;
  ShadeNeighbours neighbours;
};

// The escaped points of a grid near the main cardioid's neck, with their
// neighbours already evaluated, so that only the shade itself is timed.
const std::vector<Sample>& EscapedSamples() {
  static const std::vector<Sample> samples = [] {
    std::vector<Sample> out;
    const EscapeEvaluator evaluator;
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        Sample s;
        s.point.x = kCentreRe - kSpan / 2 + i * ColumnStep().re;
        s.point.y = kCentreIm - kSpan / 2 + j * RowStep().im;
        s.point.maxIt = kLimit;
        s.point.count = IterateEscape(evaluator, s.point.x, s.point.y, kLimit, 0, false,
                                      &s.point.frac, &s.point.zx, &s.point.zy);
        if (s.point.count >= kLimit) continue;
        const Complex2 c = HalfStepNeighbour(s.point.x, s.point.y, ColumnStep());
        const Complex2 r = HalfStepNeighbour(s.point.x, s.point.y, RowStep());
        s.neighbours.column = {c.re, c.im, 0, 0.0};
        s.neighbours.row = {r.re, r.im, 0, 0.0};
        s.neighbours.column.count =
            IterateEscape(evaluator, c.re, c.im, kLimit, 0, false, &s.neighbours.column.frac);
        s.neighbours.row.count =
            IterateEscape(evaluator, r.re, r.im, kLimit, 0, false, &s.neighbours.row.frac);
        out.push_back(s);
      }
    }
    return out;
  }();
  return samples;
}

// Shade alone, default settings with the shape given by the argument.
void BM_Shade(benchmark::State& state) {
  TextureSettings settings;
  settings.Shape = static_cast<int>(state.range(0));
  SurfaceShading shading;
  UpdateShadeContext(shading.context, settings, 0.0, 0);
  const std::vector<Sample>& samples = EscapedSamples();
  for (auto _ : state) {
    for (const Sample& s : samples) {
      float frac = static_cast<float>(s.point.frac);
      benchmark::DoNotOptimize(
          Shade(shading.context, shading.statistics, s.point, s.neighbours, frac));
      benchmark::DoNotOptimize(frac);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples.size()));
}
BENCHMARK(BM_Shade)->Arg(3)->Arg(1)->Arg(4)->Arg(6)->Arg(9)->Arg(12)->Arg(13)->Arg(0);

// Whole point evaluations over the grid: 0 no shade requested, 1 shaded
// without light (one kernel run), 2 shaded at the default settings (texture
// and light: three kernel runs per escaped point).
void BM_EvaluateGrid(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  TextureSettings settings;
  if (mode == 1) settings.Light3D = false;
  SurfaceShading shading;
  UpdateShadeContext(shading.context, settings, 0.0, 0);
  EscapeEvaluator evaluator;
  evaluator.shading = &shading;
  for (auto _ : state) {
    for (int j = 0; j < kSide; ++j) {
      for (int i = 0; i < kSide; ++i) {
        float frac = 0.0f;
        float shade = 0.0f;
        const double x = kCentreRe - kSpan / 2 + i * ColumnStep().re;
        const double y = kCentreIm - kSpan / 2 + j * RowStep().im;
        benchmark::DoNotOptimize(EvaluatePoint(evaluator, x, y, kLimit, 0, false, &frac,
                                               mode == 0 ? nullptr : &shade, ColumnStep(),
                                               RowStep()));
        benchmark::DoNotOptimize(shade);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_EvaluateGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A 960 x 540 frame through every pass on 2 threads, at the whole set (view
// 0, the first reference view) or at the second reference view's boundary
// spiral (view 1, deep counts). Arguments: view, kernel (0 SIMD, 1 forced
// scalar) and shading (1 the default texture and light, 0 neither).
void BM_ShadedFrame(benchmark::State& state) {
  struct View {
    const char* name;
    double a, b, zoom;
    int limit, range;
  };
  const View views[] = {
      {"whole set", -2.97222222222222232, -1.25, 1.0 / 0.551020408163265363, 1000, 900},
      {"boundary", -0.743652775888888784, 0.131820903999999989, 1.0 / 137755.102040816302, 5000,
       4000},
  };
  const View& view = views[state.range(0)];
  const bool scalar = state.range(1) != 0;
  const bool shaded = state.range(2) != 0;
  SetKernelMode(scalar ? KernelMode::Scalar : KernelMode::Auto);
  FractalLocation location;
  RenderSettings settings;
  settings.IterationRange = view.range;
  TextureSettings texture;  // Texture on, shape 3, 3D light with two lights
  if (!shaded) {
    texture.Texture = false;
    texture.Light3D = false;
  }
  WorkerPool pool;
  pool.SetCount(2);
  pool.Start();
  RenderHost host;
  PixelBuffers planes;
  FrameRenderer renderer(location, kSaverReferenceHeight, settings, texture, pool, host, 2);
  renderer.SetPlanes(&planes);
  for (auto _ : state) {
    location.AValue = view.a;
    location.BValue = view.b;
    location.Zoom = view.zoom;
    location.Limit = view.limit;
    planes.Resize(960, 540);
    renderer.StartFrame();
    while (renderer.FrameActive()) renderer.RenderTick();
  }
  pool.StopAll();
  state.SetLabel(std::string(view.name) + ", " + KernelModeName(ActiveKernelMode()) +
                 (shaded ? ", texture and light" : ", plain"));
  SetKernelMode(KernelMode::Auto);
}
BENCHMARK(BM_ShadedFrame)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
