// GStringArray::Add against std::vector, StoreFile and GFile::ReadHuge against fread, ReadLine
// over a text of many lines, and the UTF-8 conversions. Run in a scratch folder (files are made).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gfile.h"
#include "gstring_array.h"
#include "text_files.h"

namespace {

// Blocks of every size are taken from the heap and kept there when freed. Left to itself, glibc
// maps a large block afresh or keeps it depending on what was freed before, so the same growth
// benchmark swings tenfold with the benchmarks that ran ahead of it (each fresh page a fault):
// this way each contender is measured with memory that is already the program's, in every order.
const bool HeapKeepsBlocks =
    mallopt(M_MMAP_THRESHOLD, 256 << 20) && mallopt(M_TRIM_THRESHOLD, 1 << 30);

const GChar* const FileName = GTEXT("bench.bin");
const long FileBytes = 16 << 20;

void MakeFile() {
  static bool made = false;
  if (made) return;
  std::vector<unsigned char> bytes(FileBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  FlushFile(FileName, bytes.data(), static_cast<int>(bytes.size()));
  made = true;
}

void ArrayAdd(benchmark::State& state) {
  const GString element(GTEXT("element"));
  for (auto _ : state) {
    GStringArray array;
    for (int64_t i = 0; i < state.range(0); ++i) array.Add(element);
    benchmark::DoNotOptimize(array.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayAdd)->Arg(1000)->Arg(100000);

// The same adds into capacity kept from before: the cost of the element copies alone, without
// the relocations that growth makes.
void ArrayAddKeptCapacity(benchmark::State& state) {
  const GString element(GTEXT("element"));
  GStringArray array;
  array.SetSize(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    array.RemoveAll();
    for (int64_t i = 0; i < state.range(0); ++i) array.Add(element);
    benchmark::DoNotOptimize(array.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArrayAddKeptCapacity)->Arg(1000)->Arg(100000);

void VectorPushBack(benchmark::State& state) {
  const std::u16string element(u"element");
  for (auto _ : state) {
    std::vector<std::u16string> array;
    for (int64_t i = 0; i < state.range(0); ++i) array.push_back(element);
    benchmark::DoNotOptimize(array.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(VectorPushBack)->Arg(1000)->Arg(100000);

void StoreWholeFile(benchmark::State& state) {
  MakeFile();
  for (auto _ : state) {
    unsigned char* buffer = nullptr;
    benchmark::DoNotOptimize(StoreFile(FileName, buffer));
    delete[] buffer;
  }
  state.SetBytesProcessed(state.iterations() * FileBytes);
}
BENCHMARK(StoreWholeFile)->Unit(benchmark::kMillisecond);

void FreadWholeFile(benchmark::State& state) {
  MakeFile();
  for (auto _ : state) {
    FILE* stream = std::fopen("bench.bin", "rb");
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[FileBytes]);
    benchmark::DoNotOptimize(std::fread(buffer.get(), FileBytes, 1, stream));
    std::fclose(stream);
  }
  state.SetBytesProcessed(state.iterations() * FileBytes);
}
BENCHMARK(FreadWholeFile)->Unit(benchmark::kMillisecond);

void GFileReadHuge(benchmark::State& state) {
  MakeFile();
  std::vector<unsigned char> chunk(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    GFile file(FileName, GFile::AccessRead | GFile::SequentialScan);
    while (file.ReadHuge(chunk.data(), static_cast<unsigned long>(chunk.size())) == chunk.size()) {
    }
  }
  state.SetBytesProcessed(state.iterations() * FileBytes);
}
BENCHMARK(GFileReadHuge)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

std::basic_string<GChar> Lines() {
  std::basic_string<GChar> text;
  const std::basic_string<GChar> line(78, GChar('x'));
  while (text.size() < (1u << 20)) text += line + GChar('\r') + GChar('\n');
  return text;
}

void ReadAllLines(benchmark::State& state) {
  std::basic_string<GChar> text = Lines();
  for (auto _ : state) {
    GChar* at = &text[0];
    GString line;
    for (int skip; (skip = ReadLine(at, line)) > 0; at += skip) line.Empty();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * sizeof(GChar)));
}
BENCHMARK(ReadAllLines)->Unit(benchmark::kMillisecond);

void Utf8RoundTrip(benchmark::State& state) {
  std::basic_string<GChar> text;
  while (text.size() < (1u << 20)) text += GTEXT("ascii \u00E9\u20AC ");
  for (auto _ : state) {
    char* bytes = nullptr;
    UnicodeToUtf8(text.c_str(), bytes);
    GChar* back = nullptr;
    benchmark::DoNotOptimize(Utf8ToUnicode(back, bytes));
    delete[] bytes;
    delete[] back;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * sizeof(GChar)));
}
BENCHMARK(Utf8RoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
