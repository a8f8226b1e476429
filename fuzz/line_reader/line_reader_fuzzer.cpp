// FetchLine on arbitrary bytes under every combination of the reader options, compared call by
// call with a model written from the reading rules: the same line text and the same position.
//
// Input: byte 0 holds the five option flags (bits 0-4); with bit 5 set, byte 1 cuts `size` below
// the file's length; with bit 6 set, the first call starts at the position byte 2 gives. The rest
// is the file.
#include "fuzz/common/check.h"
#include "fuzz/common/scratch.h"
#include "support/line_reader.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace fs = std::filesystem;
using vellisk::LineReader;

namespace {

fs::path gFile;

struct Fetched {
  std::string line;
  int32_t position;
};

// The reading rules, byte by byte. A byte past the end of the file is no byte: only `size` ends
// the data.
Fetched ModelFetch(const LineReader& reader, const std::string& bytes, int32_t size,
                   int32_t position) {
  if (size <= 0 || position >= size) return {"", position};
  std::string line;
  bool comment = false, parenthesis = false;
  for (; position < size; ++position) {
    if (size_t(position) >= bytes.size()) continue;
    const char c = bytes[size_t(position)];
    if (c == '\r') {
      comment = false;
      if (line.empty() || parenthesis) continue;
      if (!reader.KeepSeparators) {
        for (char& s : line)
          if (s == '\t' || s == '(' || s == ')' || s == ',' || s == ';' ||
              (s == ':' && reader.ColonAsSpace))
            s = ' ';
      }
      return {line, position};
    }
    if (comment) continue;
    if (c == '\t') {
      if (reader.TabAsSpace) line += ' ';
    } else if (c == '\n') {
    } else if (c == '(') {
      line += c;
      parenthesis = true;
    } else if (c == ')') {
      line += c;
      parenthesis = false;
    } else if (c == '/') {
      if (!reader.SlashNoComment) comment = true;
    } else if (c == ';') {
      if (reader.SemicolonComment) comment = true;
    } else {
      line += c;
    }
  }
  return {"", size};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const fs::path scratch = vellisk::fuzzing::MakeScratchFolder("line_reader");
  gFile = scratch / "lines.txt";
  vellisk::fuzzing::ConfineWrites({scratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t options = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  vellisk::fuzzing::WriteWholeFile(gFile, bytes.data(), bytes.size());

  const LineReader reader{options & 1, options & 2, options & 4, options & 8, options & 16};
  const int32_t length = int32_t(bytes.size());
  // A size above the length reads bytes that are not there; one below it hides the rest.
  const int32_t limit = (options & 32) ? int32_t(data[1]) % (length + 2) : length;
  int32_t position = (options & 64) ? int32_t(data[2]) : 0;

  std::FILE* file = std::fopen(gFile.c_str(), "rb");
  FUZZ_CHECK(file);
  // Each call that returns a line stays on its carriage return, and the next consumes it, so
  // twice the size plus one bounds the calls.
  for (int32_t call = 0; call <= 2 * length + 2; ++call) {
    const Fetched expected = ModelFetch(reader, bytes, limit, position);
    int32_t at = position;
    const std::string line = vellisk::FetchLine(reader, file, limit, at);
    FUZZ_CHECK(line == expected.line);
    FUZZ_CHECK(at == expected.position);
    if (line.empty()) {
      FUZZ_CHECK(at >= limit || at == position);
      break;
    }
    FUZZ_CHECK(bytes[size_t(at)] == '\r');
    position = at;
  }
  std::fclose(file);
  return 0;
}
