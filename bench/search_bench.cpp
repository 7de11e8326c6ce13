// The location search, as the saver's queue runs it when the user wants a new
// location at once: one full-speed random search (500 x 500, IterationRange
// 900, function 0, the catalogue's Limit of 128), over 20 seeds, in the
// scalar and the best SIMD kernel mode of the same run. Each repetition uses
// the next seed, so median, minimum and maximum are taken over the seeds.
//
// ScoreView rows give the sampling rate alone (samples per second) on a
// boundary view that no rule rejects early.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "base/shared_random.h"
#include "base/short_random.h"
#include "base/sleep_clock.h"
#include "engine/kernel_mode.h"
#include "search/location_finder.h"
#include "search/search_probe.h"

namespace {

constexpr int kSeeds = 20;
constexpr int kLimit = 128;
constexpr int kIterationRange = 900;

KernelMode ModeOf(const benchmark::State& state) {
  return state.range(0) == 0 ? KernelMode::Scalar : KernelMode::Auto;
}

void SetLabel(benchmark::State& state) { state.SetLabel(KernelModeName(ActiveKernelMode())); }

void BM_RandomSearch(benchmark::State& state) {
  static int nextSeed[2] = {1, 1};
  int& seed = nextSeed[state.range(0)];
  SetKernelMode(ModeOf(state));
  SharedRandom random;
  for (auto _ : state) {
    random.Seed(seed);
    ShortRandom::Seed(static_cast<std::uint32_t>(seed));
    seed = seed % kSeeds + 1;
    LocationFinder finder(random, SystemSleepClock());
    finder.SetSearchSize(500, 500, 500);
    finder.SetSearchSpeed(1.0);
    finder.StartSearch(true, 0, false, 0, 0, 0, 0, false, kLimit, kIterationRange);
    while (finder.Searching()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    double x, y, h;
    benchmark::DoNotOptimize(finder.GetSearchResult(x, y, h));
    state.counters["passes"] = finder.Passes();
    finder.StopFinder();
  }
  SetLabel(state);
  SetKernelMode(KernelMode::Auto);
}

double MinOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double MaxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_RandomSearch)
    ->ArgName("simd")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(kSeeds)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ScoreView(benchmark::State& state) {
  SetKernelMode(ModeOf(state));
  const int limit = static_cast<int>(state.range(1));
  SharedRandom random;
  random.Seed(5);
  SearchProbe probe;
  InitProbe(probe, limit, kIterationRange, 1.0, 0.0, 0, false, 0.0, 0.0, random);
  // The seahorse valley: escaped counts spread widely, little interior.
  const SearchView view{-0.7485, 0.0985, 0.01};
  PrepareProbe(probe, view, 8);
  probe.interiorCap = 0.85;
  probe.searchHeight = view.h;
  std::int64_t samples = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ScoreView(probe, view, 0.2));
    samples += probe.tally.samples;
  }
  state.counters["samples/s"] =
      benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
  SetLabel(state);
  SetKernelMode(KernelMode::Auto);
}

BENCHMARK(BM_ScoreView)
    ->ArgNames({"simd", "limit"})
    ->Args({0, 128})
    ->Args({1, 128})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
