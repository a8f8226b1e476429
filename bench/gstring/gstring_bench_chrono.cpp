// GString against the standard string of the same units, timed with std::chrono; for builds
// without Google Benchmark (the Win32 build under Wine). Prints the best of several runs of each
// workload and the ratio GString / standard string.
#include <chrono>
#include <cstdio>
#include <functional>

#include "workloads.h"

namespace {

using namespace gstring_bench;
using Clock = std::chrono::steady_clock;

const int Runs = 5;

volatile int sink;

// The best time in milliseconds; `prepare` runs untimed before each timed `work`.
double Best(const std::function<void()>& prepare, const std::function<int()>& work) {
  double best = 1e300;
  for (int run = 0; run < Runs; ++run) {
    prepare();
    Clock::time_point start = Clock::now();
    sink = work();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (ms < best) best = ms;
  }
  return best;
}

void Report(const char* name, double ours, double standard) {
  std::printf("%-10s GString %9.2f ms   std %9.2f ms   ratio %.2f\n", name, ours, standard,
              ours / standard);
}

} // namespace

int main() {
  auto nothing = [] {};
  Report("append", Best(nothing, AppendGString), Best(nothing, AppendStd));

  const StdString findText = FindText(), needle = Needle();
  GString findString;
  Load(findString, findText);
  Report("find", Best(nothing, [&] { return FindGString(findString, needle); }),
         Best(nothing, [&] { return FindStd(findText, needle); }));

  const StdString original = ReplaceText();
  GString ours;
  StdString standard;
  Report("replace", Best([&] { Load(ours, original); }, [&] { return ReplaceGString(ours); }),
         Best([&] { standard = original; }, [&] { return ReplaceStd(standard); }));
  return 0;
}
