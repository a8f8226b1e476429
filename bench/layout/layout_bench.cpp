// Google Benchmark program: run in the data folder with standard output discarded (the word
// splitter traces every line there); the figures and ratios go to standard error.
#include "bench/layout/workload.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>

namespace {

using namespace vellisk::bench;

// Measure takes a plain function without arguments, so these two wrappers fix the withExe flag.
uint64_t UpdateEXEPass() { return uint64_t(RunUpdateEXE(false)); }
uint64_t UpdateEXEWithExePass() { return uint64_t(RunUpdateEXE(true)); }

// The caller states bytes, the amount one pass counts for; work's result only keeps the call from
// being optimized away. UpdateEXEWithExe is given the listed files alone, without the executable.
void Measure(benchmark::State& state, uint64_t (*work)(), int64_t bytes) {
  for (auto _ : state) benchmark::DoNotOptimize(work());
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

// The capture name becomes part of "Measure/UpdateEXE", the key by which main looks up the time;
// rename both together.
BENCHMARK_CAPTURE(Measure, UpdateEXE, UpdateEXEPass, ListedBytes())
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(Measure, UpdateEXEWithExe, UpdateEXEWithExePass, ListedBytes())
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(Measure, PlainReadFiles, PlainReadFiles, ListedBytes())
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(Measure, FetchLine, FetchAllLines, kFetchListBytes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Measure, PlainBufferedRead, PlainBufferedRead, kFetchListBytes)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Measure, PlainBlockRead, PlainBlockRead, kFetchListBytes)
    ->Unit(benchmark::kMillisecond);

// Console figures, and the real time of each benchmark kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(OO_None) {} // plain text: the run script prints it as it is
  void ReportRuns(const std::vector<Run>& runs) override {
    // function_name leaves out suffixes such as the minimum time, so the short keys in main match.
    // The times are in each benchmark's own unit, here milliseconds for all six, whatever the
    // map's name says.
    for (const Run& run : runs) seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    const auto found = seconds_.find(name);
    // A benchmark left out by a filter gives 0; the ratios divide doubles, so they then print as
    // 0, inf or nan.
    return found == seconds_.end() ? 0 : found->second;
  }

private:
  std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
  // Takes the flags it knows out of argv, so that argv[1] below can be the data folder.
  benchmark::Initialize(&argc, argv);
  if (argc > 1) std::filesystem::current_path(argv[1]);
  // Must follow the change of folder, since the data paths are relative.
  PrepareData();

  RatioReporter reporter;
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double update = reporter.Time("Measure/UpdateEXE"),
               plain = reporter.Time("Measure/PlainReadFiles");
  const double withExe = reporter.Time("Measure/UpdateEXEWithExe");
  const double fetch = reporter.Time("Measure/FetchLine");
  const double buffered = reporter.Time("Measure/PlainBufferedRead");
  const double block = reporter.Time("Measure/PlainBlockRead");
  // The throughput ratios divide the other way round because both sides read the same bytes: 4 ms
  // for FetchLine against 1 ms buffered is 0.25 of the speed.
  std::cerr << "UpdateEXE / plain read of the files: " << update / plain << "x (target <= 1.5)\n"
            << "UpdateEXE with the EXE line (written back, flushed) / plain read: "
            << withExe / plain << "x\n"
            << "FetchLine throughput / byte-wise buffered read: " << buffered / fetch
            << " (target >= 0.25)\n"
            << "FetchLine throughput / 64 KiB block read: " << block / fetch << "\n";
  benchmark::Shutdown();
  return 0;
}
