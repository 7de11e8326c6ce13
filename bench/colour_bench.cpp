// Colouring a full-HD frame: the normal and the fine path, and a dissolve
// frame, on two threads and on one; plus a plain per-channel version of the
// normal path as the yardstick for the packed arithmetic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <cmath>
#include <memory>

#include "base/shared_random.h"
#include "colour/background_shade.h"
#include "colour/colour_settings.h"
#include "colour/colourizer.h"
#include "colour/display_state.h"
#include "colour/job_runner.h"
#include "colour/palette.h"
#include "colour/worker_pool_runner.h"
#include "engine/kernel_mode.h"
#include "engine/pixel_buffers.h"
#include "engine/render_settings.h"
#include "engine/texture_settings.h"
#include "engine/worker_pool.h"

namespace {

// The machine is shared: the fastest of many single runs is the figure least
// disturbed by other work.
double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

constexpr int kW = 1920;
constexpr int kH = 1080;

// The shared input: an escape-time picture computed once and stored as planes, with one cell in
// seven made a partly covered edge. display points at its sibling members, so a Frame must stay
// where it was built.
struct Frame {
  Frame() {
    planes.Resize(kW, kH);
    const int limit = 400;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const double cr = -0.7454 + (x - kW / 2) * 0.00002;
        const double ci = 0.1130 + (y - kH / 2) * 0.00002;
        double zr = 0, zi = 0;
        int n = 0;
        while (n < limit && zr * zr + zi * zi < 256) {
          const double t = zr * zr - zi * zi + cr;
          zi = 2 * zr * zi + ci;
          zr = t;
          ++n;
        }
        const std::size_t i = planes.Index(x, y);
        const bool edge = (x + y) % 7 == 0;
        // Cells that reach the limit store count 0, which PlainNormalFrame draws as background. It
        // skips smoothing and shading for them, so neither is filled here.
        if (n >= limit) {
          planes.iteration[i] = PackCell(0, edge ? kStateFinal : kStateExact);
          planes.coverage[i] = edge ? 40 : 255;
        } else {
          // The bailout of 256 keeps both logarithms defined. A final squared radius of 4096 gives
          // 12 / 2 = 6, f = 1 - 2.585 = -1.585 and a stored fraction of 0.415.
          const double f = 1 - std::log2(std::log2(zr * zr + zi * zi) / 2);
          planes.iteration[i] =
              PackCell(static_cast<std::uint32_t>(n), edge ? kStateFinal : kStateExact);
          planes.smoothing[i] = static_cast<float>(f - std::floor(f));
          // Two values share one float: the whole part, 2000 to 9999, is the light and the
          // fraction is the tone. A quarter is exact in a float of this size, so the tone reads
          // back as exactly 0.25.
          planes.shading[i] = static_cast<float>(2000 + (x * 7 + y * 3) % 8000) + 0.25f;
          planes.coverage[i] = edge ? 200 : 255;
        }
      }
    }
    SharedRandom random;
    random.Seed(99);
    palette.GeneratePalette(random, 111.8, false);
    palette.SetBackground(0x203040);
    colour.AutoStretch = true;
    display.planes = &planes;
    display.palette = &palette;
    display.colour = &colour;
    display.render = &render;
    display.texture = &texture;
    display.limit = limit;
    display.frameImage.Resize(kW, kH);
    display.cachedImage.Resize(kW, kH);
    BuildBlendTable(display.blendTable, colour.BlackBlending);
    // One frame with recompute set runs before any timing; the timed requests leave that flag at
    // its default. PlainNormalFrame later takes rangeLow and rangeHigh from display, so it must
    // run after this constructor.
    ColourRequest measure;
    measure.recompute = true;
    ColourFrame(display, display.frameImage, measure);
  }
  PixelBuffers planes;
  Palette palette;
  ColourSettings colour;
  RenderSettings render;
  TextureSettings texture;
  DisplayState display;
};

// Built on first use, ahead of the timed loop, and kept until the process ends. The benchmarks
// share it, so a setting one of them changes carries over to the next unless it is put back.
Frame& TheFrame() {
  static Frame* frame = new Frame();
  return *frame;
}

// The runner is borrowed. The callers' pools are locals, so they call this again with null before
// returning, or display would keep a dangling pointer.
void UsePool(Frame& f, JobRunner* pool, int strips) {
  f.display.colourPool = pool;
  f.display.stripCount = strips;
}

// The engine's pool with long-lived workers, as the program runs it.
struct Pool {
  explicit Pool(int threads) {
    pool.SetCount(threads);
    pool.Start();
  }
  ~Pool() { pool.StopAll(); }
  // Must be declared before runner, which is constructed from it.
  WorkerPool pool;
  WorkerPoolRunner runner{pool};
};

// Argument: threads (1 = on the calling thread, no pool).
void BM_ColourNormal(benchmark::State& state) {
  Frame& f = TheFrame();
  Pool pool(static_cast<int>(state.range(0)));
  UsePool(f, state.range(0) > 1 ? &pool.runner : nullptr, static_cast<int>(state.range(0)));
  f.display.fineColouring = 0;
  for (auto _ : state) ColourFrame(f.display, f.display.frameImage, ColourRequest{});
  UsePool(f, nullptr, 1);
}
// Each repetition times a single frame, so "min" is the fastest of 30 frames. Real time is used
// because the calling thread's CPU time would miss work done by the pool.
BENCHMARK(BM_ColourNormal)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("min", MinOf);

// An animation frame of the slideshow's zoom: the frozen picture scaled and
// turned, on the calling thread. Argument: the kernel mode (0 scalar, 1
// AVX2, 2 AVX-512).
void BM_ColourZoomPreview(benchmark::State& state) {
  const KernelMode modes[] = {KernelMode::Scalar, KernelMode::Avx2, KernelMode::Avx512};
  const KernelMode mode = modes[state.range(0)];
  if (!KernelModeAvailable(mode)) {
    state.SkipWithError("kernel mode not available here");
    return;
  }
  SetKernelMode(mode);
  Frame& f = TheFrame();
  UsePool(f, nullptr, 1);
  f.display.fineColouring = 0;
  CacheImage(f.display, true, nullptr);
  int i = 0;
  for (auto _ : state) {
    ColourRequest request;
    // The phase repeats every 160 frames: scale falls from 1.0 to about 0.255 while the angle
    // rises to about 0.199. At i = 80 they are 0.625 and 0.1.
    request.scale = 1.0 - 0.75 * (i % 160) / 160.0;
    request.angle = 0.2 * (i % 160) / 160.0;
    request.zoomX = kW * 0.4;
    request.zoomY = kH * 0.6;
    ColourFrame(f.display, f.display.frameImage, request, true);
    ++i;
  }
  // Both the display and the kernel mode outlive this run, so they are put back for the benchmarks
  // that follow.
  f.display.cacheIsSource = false;
  SetKernelMode(KernelMode::Auto);
}
BENCHMARK(BM_ColourZoomPreview)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ColourFine(benchmark::State& state) {
  Frame& f = TheFrame();
  Pool pool(static_cast<int>(state.range(0)));
  UsePool(f, state.range(0) > 1 ? &pool.runner : nullptr, static_cast<int>(state.range(0)));
  f.display.fineColouring = 1;
  for (auto _ : state) ColourFrame(f.display, f.display.frameImage, ColourRequest{});
  // BM_ColourDissolve does not set this field itself and relies on finding it at 0.
  f.display.fineColouring = 0;
  UsePool(f, nullptr, 1);
}
BENCHMARK(BM_ColourFine)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("min", MinOf);

// A slow-mode dissolve frame (the slideshow runs): blends over the cached picture.
void BM_ColourDissolve(benchmark::State& state) {
  Frame& f = TheFrame();
  Pool pool(static_cast<int>(state.range(0)));
  UsePool(f, state.range(0) > 1 ? &pool.runner : nullptr, static_cast<int>(state.range(0)));
  f.display.slideshowState = 1;
  for (auto _ : state) {
    // Set again for each frame, so every timed frame starts from the same dissolve stage whatever
    // the previous call left behind.
    f.display.dissolveOn = true;
    f.display.dissolveAlpha = 120;
    ColourFrame(f.display, f.display.frameImage, ColourRequest{});
  }
  f.display.slideshowState = 0;
  f.display.dissolveOn = false;
  UsePool(f, nullptr, 1);
}
BENCHMARK(BM_ColourDissolve)
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("min", MinOf);

// The normal path written the plain way: one channel at a time, no packing.
void PlainNormalFrame(Frame& f, const std::uint32_t* table) {
  const DisplayState& d = f.display;
  const int L = f.palette.length;
  // lo sits one below the lowest count, so that count lands just above position 1 and stays clear
  // of index 0, the background.
  const int lo = d.rangeLow - 1;
  const int range = d.rangeHigh - lo + 1;
  const bool split = f.texture.Texture || f.texture.Light3D;
  for (int y = 0; y < kH; ++y) {
    const std::uint32_t bg = BackgroundShade(table[0], y, kH, f.colour.BackShading);
    for (int x = 0; x < kW; ++x) {
      // The planes' rows run opposite to the image's: image row 0 reads plane row 1079.
      const std::size_t i = f.planes.Index(x, kH - 1 - y);
      const std::uint32_t cell = f.planes.iteration[i];
      const std::uint32_t st = cell >> 24;
      const std::uint32_t count = cell & kCountMask;
      int light8 = 255;
      // A negative tone means none was read; the test before blending depends on it.
      float tone = -1.0f;
      int cov = 255;
      int index = 0;
      if (st != 0xFF && count != 0) {
        float v = static_cast<float>(count);
        float fr = f.planes.smoothing[i];
        if (split) {
          const float sh = f.planes.shading[i];
          const int s = static_cast<int>(sh);
          light8 = s * 255 / 10000;
          tone = sh - static_cast<float>(s);
        }
        v = v + fr;
        // Maps lo to 1 and rangeHigh + 1 to L - 1. With counts 10 to 109 and L = 102, lo is 9 and
        // range 101, so count 10 with no fraction gives 1.99, index 1. Values below lo fall under
        // 1 and become background.
        float pos = (v - static_cast<float>(lo)) *
                        (1.0f / (static_cast<float>(range) / static_cast<float>(L - 2))) +
                    1.0f;
        if (pos > static_cast<float>(L - 1)) pos = static_cast<float>(L - 1);
        if (pos < 0) pos = 0;
        index = std::min(static_cast<int>(pos), L - 1);
      }
      // Cells without these state bits keep full coverage, whatever their coverage plane holds.
      if (st != 0xFF && (st & 0x0C)) cov = d.blendTable.weight[f.planes.coverage[i]];
      int c[3];
      int b[3];
      for (int k = 0; k < 3; ++k) b[k] = static_cast<int>(bg >> (8 * k) & 255);
      if (index == 0) {
        for (int k = 0; k < 3; ++k) c[k] = b[k];
      } else {
        for (int k = 0; k < 3; ++k) {
          c[k] = static_cast<int>(table[index] >> (8 * k) & 255);
          // Light 5000 was scaled to 127, so a channel of 200 becomes 200 * 127 >> 8 = 99.
          if (f.texture.Light3D) c[k] = c[k] * light8 >> 8;
        }
        // The tone acts as a blend weight towards the background, 0.25 giving 63, but only where
        // coverage is full; an edge cell's own weight takes precedence.
        if (tone >= 0 && cov == 255) cov = static_cast<int>(tone * 255);
      }
      int out[3];
      for (int k = 0; k < 3; ++k) {
        // The weights add up to 255 but the shift divides by 256, so blending at full weight would
        // turn 200 into 199. Taking both ends directly keeps them exact.
        out[k] = cov == 255 ? c[k] : cov == 0 ? b[k] : (b[k] * (255 - cov) + c[k] * cov) >> 8;
      }
      std::uint32_t& dst = f.display.frameImage.Row(y)[x];
      // Reverses the channel order, so 0x203040 is stored as 0x403020, and keeps the top byte
      // already in the image.
      dst = (dst & 0xFF000000u) | static_cast<std::uint32_t>(out[0] << 16 | out[1] << 8 | out[2]);
    }
  }
}

void BM_ColourNormalPlain(benchmark::State& state) {
  Frame& f = TheFrame();
  // Fetched outside the loop, so only the per-pixel work is timed. The loop runs on the calling
  // thread, which makes the one-thread BM_ColourNormal row its counterpart.
  const std::uint32_t* table = f.palette.DisplayTable();
  for (auto _ : state) PlainNormalFrame(f, table);
}
BENCHMARK(BM_ColourNormalPlain)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("min", MinOf);

}  // namespace
