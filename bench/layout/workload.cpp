/*
 * Generates a repeatable set of files and lists in the current folder, then runs the list
 * interpreter and the line reader over them beside plain reads of the same bytes. PrepareData has
 * to come before any of the passes. FileSizes and FileName are the single source for the files on
 * disk, the list text, ListedFiles and ListedBytes, so these agree without a look at the disk. The
 * read passes return sums that callers can consume, so the reads are not optimized away.
 */
#include "bench/layout/workload.h"

#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "platform/files.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace vellisk::bench {

namespace {

namespace fs = std::filesystem;

constexpr const char* kListFile = "layout_list.txt";
constexpr const char* kExeListFile = "layout_list_exe.txt";
constexpr const char* kFetchList = "fetch_list.txt";
// Only the existence of this file is tested. After a change to the sizes, names or list text it
// must be deleted, or the old data stays in use.
constexpr const char* kReadyMark = "layout_data_ready";
constexpr const char* kExecutable = "CD/SLPS_023.00";
constexpr size_t kExecutableBytes = 600000; // past the end of the SLPS02300 table at 0x85664
constexpr size_t kBlockBytes = 64 * 1024;

// Sizes between 2 KiB and about 400 KiB, not multiples of the sector, averaging ~199 KiB.
std::vector<size_t> FileSizes() {
  std::vector<size_t> sizes;
  int64_t total = 0;
  for (int i = 0; i < kFileLines; ++i) {
    // File 0 has exactly 2048 bytes; file 1 has 2048 * 38 + 1 = 77825.
    const size_t size = 2048 * (1 + size_t(i * 37) % 193) + size_t(i % 1999);
    sizes.push_back(size);
    total += int64_t(size);
  }
  // Tops up the last file if the sum falls short. With 1351 files the sum is 269296181, above the
  // minimum of 268435456, so nothing is added now.
  if (total < kMinListedBytes) sizes.back() += size_t(kMinListedBytes - total);
  return sizes;
}

std::string FileName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "CD/D%02d/F%04d.BIN", i / 100, i);
  return name;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& source, size_t size,
               size_t shift) {
  fs::create_directories(fs::path(path).parent_path());
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + path);
  for (size_t done = 0; done < size;) {
    // The start lies in the first half of source and a piece is at most half long, so a read never
    // passes its end. source needs at least 2 bytes, or the modulo divides by zero.
    const size_t from = (shift + done) % (source.size() / 2);
    const size_t count = std::min(size - done, source.size() / 2);
    std::fwrite(source.data() + from, 1, count, out);
    done += count;
  }
  std::fclose(out);
}

// "CD/D01/F0123.BIN" becomes ".\CD\D01\F0123.BIN", the form used in the lists.
std::string AppPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return ".\\" + path;
}

void WriteText(const char* path, const std::string& text) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) throw std::runtime_error(std::string("cannot write ") + path);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

void WriteData() {
  std::vector<unsigned char> source(2 << 20);
  uint32_t state = 12345;
  for (unsigned char& b : source) {
    state = state * 1103515245u + 12345u;
    // Takes the top byte, as the low bits of such a generator repeat after short periods.
    b = uint8_t(state >> 24);
  }
  const std::vector<size_t> sizes = FileSizes();
  std::string list = "; generated list\r\nHOL SLPS02300\r\nAREA 00:02:00\r\nSADR 23\r\nDIR 40\r\n";
  for (int i = 0; i < kFileLines; ++i) {
    // The shift starts each file at another place in the shared source, so their contents differ.
    WriteFile(FileName(i), source, sizes[size_t(i)], size_t(i) * 4099);
    list += "FILE " + AppPath(FileName(i)) + "\r\n";
  }
  WriteText(kListFile, list);
  WriteFile(kExecutable, source, kExecutableBytes, 7);
  WriteText(kExeListFile, list + "EXE " + AppPath(kExecutable) + "\r\n");

  // A long list of the kind the reader sees, comments and tabs included.
  std::string fetch;
  for (int i = 0; fetch.size() < size_t(kFetchListBytes); ++i) {
    char line[96];
    if (i % 16 == 0)
      std::snprintf(line, sizeof line, "; section %d of the disc\r\n", i / 16);
    else
      std::snprintf(line, sizeof line, "FILE\t.\\CD\\D%02d\\F%04d.BIN ; entry %d\r\n", i % 97,
                    i % 9973, i);
    fetch += line;
  }
  // The loop overshoots, so the text is cut to two bytes under the size and closed with a line
  // end. The last line may be cut short, but the file has exactly kFetchListBytes.
  fetch.resize(size_t(kFetchListBytes) - 2);
  fetch += "\r\n";
  WriteText(kFetchList, fetch);
  // Written last: if an exception or a stop comes earlier, the mark is absent and the next run
  // writes everything again.
  WriteText(kReadyMark, "1");
}

// Opened as UpdateEXE opens its files, so both sides pay the same for the path.
std::vector<unsigned char> ReadWhole(const std::string& path) {
  std::vector<unsigned char> data;
  std::FILE* in = platform::OpenStream(AppPath(path), "rb");
  if (!in) return data;
  std::fseek(in, 0, SEEK_END);
  const long size = std::ftell(in);
  data.resize(size_t(size));
  std::fseek(in, 0, SEEK_SET);
  // A short read gives an empty result, the same as a file that cannot be opened.
  if (size > 0 && std::fread(data.data(), 1, data.size(), in) != data.size()) data.clear();
  std::fclose(in);
  return data;
}

} // namespace

void PrepareData() {
  if (!fs::exists(kReadyMark)) WriteData();
  PlainReadFiles();
  PlainBlockRead();
}

const std::vector<std::string>& ListedFiles() {
  // Built on the first call, which PrepareData makes through PlainReadFiles, so no timed pass pays
  // for it.
  static const std::vector<std::string> files = [] {
    std::vector<std::string> names;
    for (int i = 0; i < kFileLines; ++i) names.push_back(FileName(i));
    return names;
  }();
  return files;
}

int32_t RunUpdateEXE(bool withExe) {
  static LineReader reader{};
  static LayoutSession session{};
  session.ReaderLink = &reader;
  // The session is static and survives between passes; the area time is cleared so that each pass
  // starts from the same one.
  session.AreaMinute = session.AreaSecond = session.AreaFrame = 0;
  // The recording backend keeps the one message of each pass (the surplus FILE lines).
  testing::Recorded().Clear();
  UpdateEXE(AppPath(withExe ? kExeListFile : kListFile).c_str(), session);
  return session.RunningSector;
}

int64_t ListedBytes() {
  int64_t total = 0;
  for (size_t size : FileSizes()) total += int64_t(size);
  return total;
}

uint64_t PlainReadFiles() {
  uint64_t sum = 0;
  for (const std::string& file : ListedFiles()) {
    const std::vector<unsigned char> data = ReadWhole(file);
    // Only the length and the middle byte enter the sum, which keeps its cost negligible beside
    // the read; an empty result has no middle byte to index.
    sum += data.size() + (data.empty() ? 0 : data[data.size() / 2]);
  }
  return sum;
}

uint64_t FetchAllLines() {
  std::FILE* in = std::fopen(kFetchList, "rb");
  if (!in) return 0;
  std::fseek(in, 0, SEEK_END);
  const int32_t size = int32_t(std::ftell(in));
  const LineReader reader{1, 1, 1, 0, 1};
  uint64_t characters = 0;
  // FetchLine itself moves position forward; the loop has no other step.
  for (int32_t position = 0; position < size;)
    characters += FetchLine(reader, in, size, position).size();
  std::fclose(in);
  return characters;
}

uint64_t PlainBufferedRead() {
  std::FILE* in = std::fopen(kFetchList, "rb");
  if (!in) return 0;
  uint64_t sum = 0;
  // c is an int so that a 0xFF byte stays distinct from EOF.
  for (int c; (c = std::getc(in)) != EOF;) sum += unsigned(c);
  std::fclose(in);
  return sum;
}

uint64_t PlainBlockRead() {
  std::FILE* in = std::fopen(kFetchList, "rb");
  if (!in) return 0;
  std::vector<unsigned char> block(kBlockBytes);
  uint64_t sum = 0;
  for (size_t got; (got = std::fread(block.data(), 1, block.size(), in)) > 0;)
    for (size_t i = 0; i < got; ++i) sum += block[i];
  std::fclose(in);
  return sum;
}

} // namespace vellisk::bench
