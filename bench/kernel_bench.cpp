// Escape kernel throughput per map, in iterations per second, for the scalar
// loop and the SIMD loops, on three point sets:
//   interior  points that never escape (the bare loop; shortcuts off)
//   v1        the whole set (docs/views/v1-whole.kiv), limit 1000
//   v2        the boundary view (docs/views/v2-boundary.kiv), limit 5000
// The views' points are every 8th pixel of a 1920 x 1080 frame in each
// direction, fed in batches of 240 as the band walk does. Ratios are taken
// between modes of the same run: compare "scalar" with "avx512"/"avx2".
// "+sc" rows run with the exact shortcuts (periodicity, cardioid and bulb)
// and credit only the iterations the plain loop would have made.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/escape_batch.h"
#include "engine/escape_evaluator.h"
#include "engine/fractal_location.h"
#include "engine/kernel_mode.h"

namespace {

constexpr int kBatch = 240;
constexpr double kReferenceHeight = 784.0;

struct PointSet {
  std::vector<double> xs, ys;
  int maxIt = 0;
};

// Location values taken by hand from the .kiv files (their Zoom is stored as
// its reciprocal).
PointSet ViewPoints(double a, double b, double storedZoom, int limit) {
  FractalLocation loc;
  loc.AValue = a;
  loc.BValue = b;
  loc.Zoom = 1.0 / storedZoom;
  const PixelSteps steps = ComputePixelSteps(loc, kReferenceHeight);
  PointSet p;
  p.maxIt = limit;
  for (int py = 0; py < 1080; py += 8) {
    for (int px = 0; px < 1920; px += 8) {
      const Complex2 c = PixelToComplex(loc, steps, px, py);
      p.xs.push_back(c.re);
      p.ys.push_back(c.im);
    }
  }
  return p;
}

const PointSet& V1() {
  static const PointSet p = ViewPoints(-2.97222222222222232, -1.25, 0.551020408163265363, 1000);
  return p;
}
const PointSet& V2() {
  static const PointSet p =
      ViewPoints(-0.743652775888888784, 0.131820903999999989, 137755.102040816302, 5000);
  return p;
}
// Small c: every map has an attracting fixed point near c, so nothing
// escapes and every point runs to the limit.
const PointSet& Interior() {
  static const PointSet p = [] {
    PointSet s;
    s.maxIt = 2000;
    for (int i = 0; i < 4 * kBatch; ++i) {
      s.xs.push_back(-0.05 + 0.1 * (i % 31) / 31.0);
      s.ys.push_back(-0.05 + 0.1 * (i % 29) / 29.0);
    }
    return s;
  }();
  return p;
}

enum Set { kInterior, kV1, kV2 };

void Kernel(benchmark::State& state, int code, Set set, KernelMode mode, bool shortcuts) {
  const PointSet& p = set == kInterior ? Interior() : set == kV1 ? V1() : V2();
  const EscapeEvaluator ev;
  const int n = static_cast<int>(p.xs.size());
  std::vector<int> counts(n);
  std::vector<double> fracs(n);
  // Work credited: the plain loop's iterations (count per point).
  SetKernelMode(KernelMode::Scalar);
  SetKernelShortcuts(false);
  IterateEscapeBatch(ev, p.xs.data(), p.ys.data(), n, p.maxIt, code, false, counts.data(), nullptr,
                     nullptr, nullptr);
  std::int64_t work = 0;
  for (int c : counts) work += c;
  SetKernelMode(mode);
  SetKernelShortcuts(shortcuts);
  if (!KernelModeAvailable(mode)) {
    state.SkipWithError("mode not available on this CPU");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < n; i += kBatch) {
      const int m = std::min(kBatch, n - i);
      IterateEscapeBatch(ev, p.xs.data() + i, p.ys.data() + i, m, p.maxIt, code, false,
                         counts.data() + i, fracs.data() + i, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(counts.data());
    benchmark::ClobberMemory();
  }
  state.counters["it/s"] =
      benchmark::Counter(static_cast<double>(work) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["points"] = n;
  SetKernelMode(KernelMode::Auto);
  SetKernelShortcuts(true);
}

const int kRegistered = [] {
  struct ModeRow {
    const char* name;
    KernelMode mode;
    bool shortcuts;
  };
  const ModeRow modes[] = {{"scalar", KernelMode::Scalar, false},
                           {"avx2", KernelMode::Avx2, false},
                           {"avx512", KernelMode::Avx512, false},
                           {"avx512+sc", KernelMode::Avx512, true}};
  const char* sets[] = {"interior", "v1", "v2"};
  for (int s = 0; s < 3; ++s) {
    for (int code = 0; code < 8; ++code) {
      for (const ModeRow& m : modes) {
        if (s == kInterior && m.shortcuts) continue;
        const std::string name =
            std::string("Kernel/") + sets[s] + "/map" + std::to_string(code) + "/" + m.name;
        benchmark::RegisterBenchmark(name.c_str(), Kernel, code, static_cast<Set>(s), m.mode,
                                     m.shortcuts)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.3);
      }
    }
  }
  return 0;
}();

}  // namespace
