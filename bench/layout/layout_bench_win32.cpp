// The same comparisons as the Google Benchmark program, timed with std::chrono for the win32
// build (run under Wine). Run in the data folder with standard output discarded; the figures go
// to standard error.
#include "bench/layout/workload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using namespace vellisk::bench;
using Clock = std::chrono::steady_clock;

volatile uint64_t gSink;

// Median of `runs` timed calls, in milliseconds.
double MedianMs(int runs, const std::function<uint64_t()>& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    gSink = work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Show(const char* name, double ms, double bytes) {
  std::fprintf(stderr, "%-22s %10.2f ms %10.1f MiB/s\n", name, ms, bytes / (1 << 20) / (ms / 1000));
}

} // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOFBF, 64 << 10); // as the program's entry gives the trace
  if (argc > 1) std::filesystem::current_path(argv[1]);
  PrepareData();

  const double update = MedianMs(5, [] { return uint64_t(RunUpdateEXE(false)); });
  const double withExe = MedianMs(5, [] { return uint64_t(RunUpdateEXE(true)); });
  const double plain = MedianMs(5, PlainReadFiles);
  const double fetch = MedianMs(9, FetchAllLines);
  const double buffered = MedianMs(9, PlainBufferedRead);
  const double block = MedianMs(9, PlainBlockRead);
  Show("UpdateEXE", update, double(ListedBytes()));
  Show("UpdateEXEWithExe", withExe, double(ListedBytes()));
  Show("PlainReadFiles", plain, double(ListedBytes()));
  Show("FetchLine", fetch, double(kFetchListBytes));
  Show("PlainBufferedRead", buffered, double(kFetchListBytes));
  Show("PlainBlockRead", block, double(kFetchListBytes));
  std::fprintf(stderr, "UpdateEXE / plain read of the files: %.2fx (target <= 1.5)\n",
               update / plain);
  std::fprintf(stderr, "UpdateEXE with the EXE line (written back, flushed) / plain read: %.2fx\n",
               withExe / plain);
  std::fprintf(stderr, "FetchLine throughput / byte-wise buffered read: %.2f (target >= 0.25)\n",
               buffered / fetch);
  std::fprintf(stderr, "FetchLine throughput / 64 KiB block read: %.2f\n", block / fetch);
  return 0;
}
