#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "base/shared_random.h"
#include "colour/job_runner.h"
#include "colour/palette.h"
#include "colour/worker_pool_runner.h"
#include "engine/worker_pool.h"

namespace {

// The machine is shared: the fastest of many single runs is the figure least
// disturbed by other work.
double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A drag preview rebuilds the whole table on every mouse move. Arguments:
// keep-max palette (0/1) and workers (1 = on the calling thread).
void BM_PaletteBuildTable(benchmark::State& state) {
  SharedRandom random;
  random.Seed(4242);
  Palette palette;
  WorkerPool pool;
  pool.SetCount(static_cast<int>(state.range(1)));
  pool.Start();
  WorkerPoolRunner workers(pool);
  if (state.range(1) > 1) palette.buildRunner = &workers;
  palette.GeneratePalette(random, 111.8, state.range(0) != 0);
  palette.SetGamma(1.6);
  palette.BuildTable(0.0, 1.0);
  double shift = 0.0;
  for (auto _ : state) {
    shift += 1.0;
    palette.BuildTable(shift, 1.0);
    benchmark::DoNotOptimize(palette.table.data());
  }
  pool.StopAll();
}
BENCHMARK(BM_PaletteBuildTable)
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 1})
    ->Args({1, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("min", MinOf);

// A gamma drag changes the index warp as well.
void BM_PaletteGammaRebuild(benchmark::State& state) {
  SharedRandom random;
  random.Seed(4242);
  Palette palette;
  WorkerPool pool;
  pool.SetCount(2);
  pool.Start();
  WorkerPoolRunner workers(pool);
  palette.buildRunner = &workers;
  palette.GeneratePalette(random, 111.8, false);
  double gamma = 1.6;
  for (auto _ : state) {
    gamma = gamma == 1.6 ? 1.7 : 1.6;
    palette.SetGamma(gamma);
    benchmark::DoNotOptimize(palette.DisplayTable());
  }
  pool.StopAll();
}
BENCHMARK(BM_PaletteGammaRebuild)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(30)
    ->ComputeStatistics("min", MinOf);

}  // namespace
