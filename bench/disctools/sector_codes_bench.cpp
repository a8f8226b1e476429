// Time of the codes of one sector, for each implementation this processor runs: EDC alone, P and
// Q alone, a whole Form 1 sector, a Form 2 sector.
#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_head.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Builds one raw 2352-byte sector. 0x20 is the submode bit that marks Form 2, 0x08 the one that
// marks data. From byte 24 on, a fixed pattern makes every run work on the same bytes: byte 24 is
// 24 * 31 + 7 = 751, stored as 239.
std::vector<uint8_t> Sector(bool form2) {
  std::vector<uint8_t> raw(2352);
  vellisk::cdxa::WriteSectorHead(raw.data(), 1234, {0, 0, uint8_t(form2 ? 0x20 : 0x08), 0});
  for (size_t i = 24; i < raw.size(); ++i) raw[i] = uint8_t(i * 31 + 7);
  return raw;
}

void Edc2056(benchmark::State& state, std::string path) {
  // The choice of implementation outlives this call, so every benchmark here makes its own choice
  // first and does not depend on the order they run in.
  vellisk::cdxa::UseCodePath(path);
  auto raw = Sector(false);
  // The span is the 8 subheader bytes and the 2048 data bytes of a Form 1 sector, 16 to 2071.
  for (auto _ : state) benchmark::DoNotOptimize(vellisk::cdxa::ComputeEdc(raw.data() + 16, 2056));
  state.SetBytesProcessed(int64_t(state.iterations()) * 2056);
}

void Ecc(benchmark::State& state, std::string path) {
  vellisk::cdxa::UseCodePath(path);
  auto raw = Sector(false);
  for (auto _ : state) {
    vellisk::cdxa::ComputeEcc(raw.data());
    // The codes are written into raw and nothing is returned, so this barrier makes the compiler
    // treat those writes as needed.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void Form1Sector(benchmark::State& state, std::string path) {
  vellisk::cdxa::UseCodePath(path);
  auto raw = Sector(false);
  for (auto _ : state) {
    vellisk::cdxa::EncodeForm1(raw.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void Form2Sector(benchmark::State& state, std::string path) {
  vellisk::cdxa::UseCodePath(path);
  auto raw = Sector(true);
  for (auto _ : state) {
    vellisk::cdxa::EncodeForm2(raw.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

// One set of benchmarks per implementation, named "Form1Sector/avx2" and so on.
const bool kRegistered = [] {
  // Runs during static initialization, ahead of main. The paths are known only at run time, so the
  // benchmarks are registered by call and each keeps its own copy of path.
  for (const std::string& path : vellisk::cdxa::AvailableCodePaths()) {
    benchmark::RegisterBenchmark(("Edc2056/" + path).c_str(), Edc2056, path);
    benchmark::RegisterBenchmark(("Ecc/" + path).c_str(), Ecc, path);
    benchmark::RegisterBenchmark(("Form1Sector/" + path).c_str(), Form1Sector, path);
    benchmark::RegisterBenchmark(("Form2Sector/" + path).c_str(), Form2Sector, path);
  }
  return true;
}();

} // namespace
