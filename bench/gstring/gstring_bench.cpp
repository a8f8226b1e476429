// GString against the standard string of the same units (Google Benchmark).
#include <benchmark/benchmark.h>

#include "workloads.h"

namespace {

using namespace gstring_bench;

// One iteration is the whole workload, ten million appends to a fresh string, so its growth and
// its release are timed too.
void AppendUnit_GString(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(AppendGString());
}

void AppendUnit_Std(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(AppendStd());
}

void Find_GString(benchmark::State& state) {
  GString s;
  Load(s, FindText());
  const StdString needle = Needle();
  // The needle stands only at the very end of the text, so each pass scans all of it; loading the
  // text stays outside the timed loop.
  for (auto _ : state) benchmark::DoNotOptimize(FindGString(s, needle));
}

void Find_Std(benchmark::State& state) {
  const StdString s = FindText(), needle = Needle();
  for (auto _ : state) benchmark::DoNotOptimize(FindStd(s, needle));
}

void Replace_GString(benchmark::State& state) {
  const StdString original = ReplaceText();
  GString s;
  for (auto _ : state) {
    state.PauseTiming();
    // ReplaceGString changes s itself. Without this untimed reload, each pass after the first
    // would find no "<x>" left and time a mere search.
    Load(s, original);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReplaceGString(s));
  }
}

void Replace_Std(benchmark::State& state) {
  const StdString original = ReplaceText();
  StdString s;
  for (auto _ : state) {
    state.PauseTiming();
    // Restores the text that ReplaceStd swapped out of s in the pass before.
    s = original;
    state.ResumeTiming();
    benchmark::DoNotOptimize(ReplaceStd(s));
  }
}

BENCHMARK(AppendUnit_GString)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendUnit_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(Find_GString)->Unit(benchmark::kMillisecond);
BENCHMARK(Find_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(Replace_GString)->Unit(benchmark::kMillisecond);
BENCHMARK(Replace_Std)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
