// sectrim's core (RunSectrim, and the input window it reads through) on inputs of arbitrary
// content and size, with and without a RIFF header, and on the argument mistakes a user can make.
// The output file, the texts on both streams and the exit status are compared with a model of the
// raw-sector rules; a refused run must leave the input as it was and create no output.
//
// Input: byte 0 chooses the case (bits 0-2) and a RIFF header (bit 3); bytes 1-3 the number of
// whole sectors and the bytes beyond them; the rest is the content, repeated as far as needed.
// With bit 7 of byte 0, the input window itself is driven by seeks and reads from the rest.
#include "fuzz/common/check.h"
#include "fuzz/common/scratch.h"
#include "stripper/input_window.h"
#include "stripper/sectrim.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kRaw = 2352, kDropped = 16, kKept = 2336, kHeader = 44;

fs::path gScratch;

std::vector<unsigned char> MakeContent(const uint8_t* data, size_t size) {
  const bool riff = data[0] & 8;
  const size_t sectors = data[1] % 8;
  const size_t beyond = (size_t(data[2]) << 8 | data[3]) % 2400;
  const uint8_t* seed = data + 4;
  const size_t seeds = size - 4;
  std::vector<unsigned char> bytes((riff ? kHeader : 0) + sectors * kRaw + beyond);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = seeds ? seed[i % seeds] : static_cast<unsigned char>(i * 7 + i / 251);
  if (riff) std::memcpy(bytes.data(), "RIFF", std::min<size_t>(4, bytes.size()));
  return bytes;
}

// The kept part of every whole sector of the file, the header skipped when the file starts with
// "RIFF"; what lies past the end of the file reads as zero bytes.
std::vector<unsigned char> ModelOutput(const std::vector<unsigned char>& in, bool& riff) {
  riff = in.size() >= 4 && std::memcmp(in.data(), "RIFF", 4) == 0;
  const size_t start = riff ? kHeader : 0;
  std::vector<unsigned char> out;
  for (size_t sector = 0; sector < in.size() / kRaw; ++sector) {
    const size_t from = start + sector * kRaw + kDropped;
    for (size_t i = 0; i < kKept; ++i) out.push_back(from + i < in.size() ? in[from + i] : 0);
  }
  return out;
}

// What sectrim says on standard error about the parts of the input the rules leave out or fill
// with zeros: nothing when the whole sectors cover the input exactly.
std::string ModelShortfall(const std::vector<unsigned char>& in, bool riff) {
  const long long size = static_cast<long long>(in.size());
  const long long sectors = size / static_cast<long long>(kRaw);
  const long long end =
      (riff ? static_cast<long long>(kHeader) : 0) + sectors * static_cast<long long>(kRaw);
  if (sectors == 0)
    return "the input holds " + std::to_string(size) +
           " bytes, less than one sector of 2352: the output is empty\n";
  if (end < size)
    return std::to_string(size - end) + " bytes after the last whole sector were left out\n";
  if (end > size)
    return "the last sector lacks its final " + std::to_string(end - size) +
           " bytes (the RIFF header takes 44 bytes of the counted size); they were written as zeros\n";
  return "";
}

struct Streams {
  char* outText = nullptr;
  size_t outSize = 0;
  char* errText = nullptr;
  size_t errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  ~Streams() {
    std::free(outText);
    std::free(errText);
  }
  void Close() {
    std::fclose(out);
    std::fclose(err);
  }
  std::string Out() const { return std::string(outText, outSize); }
  std::string Err() const { return std::string(errText, errSize); }
};

int Run(std::vector<std::string> args, Streams& streams, bool key) {
  std::vector<const char*> pointers;
  for (const std::string& arg : args) pointers.push_back(arg.c_str());
  std::FILE* keys = std::fopen(key ? (gScratch / "key").c_str() : "/dev/null", "rb");
  FUZZ_CHECK(keys);
  const int status =
      vellisk::RunSectrim(int(pointers.size()), pointers.data(), keys, streams.out, streams.err);
  std::fclose(keys);
  streams.Close();
  return status;
}

void CheckRefused(const std::vector<std::string>& args, const std::string& error,
                  const std::vector<unsigned char>& content, bool outputMayExist) {
  const fs::path in = gScratch / "in.bin";
  const fs::path out = gScratch / "out.bin";
  Streams streams;
  FUZZ_CHECK(Run(args, streams, false) == 1);
  FUZZ_CHECK(streams.Out().empty());
  FUZZ_CHECK(streams.Err() == error);
  if (fs::exists(in)) FUZZ_CHECK(vellisk::fuzzing::ReadWholeFile(in) == content);
  if (!outputMayExist) FUZZ_CHECK(!fs::exists(out));
}

void StripAndCompare(const std::string& inputPath, const std::vector<unsigned char>& content) {
  bool riff = false;
  const std::vector<unsigned char> expected = ModelOutput(content, riff);
  Streams streams;
  FUZZ_CHECK(Run({inputPath, (gScratch / "out.bin").string()}, streams, false) == 0);
  FUZZ_CHECK(streams.Out() == std::string(riff ? "RIFF header found\n" : "") + "done\n");
  FUZZ_CHECK(streams.Err() == ModelShortfall(content, riff));
  FUZZ_CHECK(vellisk::fuzzing::ReadWholeFile(gScratch / "out.bin") == expected);
  FUZZ_CHECK(vellisk::fuzzing::ReadWholeFile(inputPath) == content);
}

// Seeks and reads through a window of the input, each compared with the bytes of the file.
void DriveWindow(const uint8_t* data, size_t size, const std::vector<unsigned char>& content) {
  std::FILE* file = std::fopen((gScratch / "in.bin").c_str(), "rb");
  FUZZ_CHECK(file);
  std::setvbuf(file, nullptr, _IONBF, 0);
  const size_t windowSize = 1 + ((size_t(data[1]) << 8 | data[2]) % 6000);
  vellisk::InputWindow window(file, windowSize);
  int64_t position = 0;
  std::vector<unsigned char> got(6000);
  for (size_t at = 4; at + 3 <= size; at += 3) {
    const int value = (int(data[at + 1]) << 8 | data[at + 2]);
    if (data[at] & 1) {
      // Anywhere in the file, a little before it or past its end.
      position = int64_t(value % (content.size() + 200)) - 100;
      window.Seek(position);
    } else {
      const size_t count = size_t(value) % got.size();
      const size_t read = window.Read(got.data(), count);
      const int64_t from = std::max<int64_t>(position, 0);
      const size_t available = position < 0                      ? 0
                               : from >= int64_t(content.size()) ? 0
                                                                 : content.size() - size_t(from);
      if (position >= 0) {
        FUZZ_CHECK(read == std::min(count, available));
        if (read > 0) FUZZ_CHECK(std::memcmp(got.data(), content.data() + from, read) == 0);
        position += int64_t(read);
      } else {
        FUZZ_CHECK(read == 0);
      }
    }
  }
  std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gScratch = vellisk::fuzzing::MakeScratchFolder("stripper");
  vellisk::fuzzing::WriteWholeFile(gScratch / "key", "\n", 1);
  fs::create_directories(gScratch / "folder");
  vellisk::fuzzing::ConfineWrites({gScratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const fs::path in = gScratch / "in.bin";
  const fs::path out = gScratch / "out.bin";
  const fs::path link = gScratch / "link.bin";
  std::error_code ignored;
  fs::remove(out, ignored);
  fs::remove(link, ignored);
  const bool raw = (data[0] & 7) == 1;
  const std::vector<unsigned char> content =
      raw ? std::vector<unsigned char>(data + 4, data + size) : MakeContent(data, size);
  vellisk::fuzzing::WriteWholeFile(in, content.data(), content.size());

  if (data[0] & 128) {
    DriveWindow(data, size, content);
    return 0;
  }
  const std::string input = in.string();
  switch (data[0] & 7) {
  case 0:
  case 1: StripAndCompare(input, content); break;
  case 2: // the same text twice
    CheckRefused({input, input}, "input filenames must differ\n", content, false);
    break;
  case 3: { // the same file under another name: a link, or the path with a detour
    const bool hard = data[1] & 1;
    if (hard) fs::create_hard_link(in, link);
    const std::string other =
        hard ? link.string() : (gScratch / "folder" / ".." / "in.bin").string();
    CheckRefused({input, other}, "input filenames must differ\n", content, false);
    if (hard) StripAndCompare(link.string(), content); // a link as input strips like the file
    break;
  }
  case 4: { // the output names a folder
    const std::string folder = (gScratch / "folder").string();
    CheckRefused({input, folder}, "fopen(" + folder + ",wb+) failed\n", content, false);
    break;
  }
  case 5: { // the input is missing, or a folder
    const std::string missing =
        (data[1] & 1) ? (gScratch / "missing.bin").string() : (gScratch / "folder").string();
    CheckRefused({missing, out.string()}, "fopen(" + missing + ",rb) failed\n", content, false);
    break;
  }
  default: { // the wrong number of arguments: usage, a wait for a key, status 1
    std::vector<std::string> args;
    for (size_t i = 0; i < size_t(data[1] % 5); ++i) args.push_back(input);
    if (args.size() == 2) args.push_back(out.string());
    Streams streams;
    FUZZ_CHECK(Run(args, streams, data[2] & 1) == 1);
    FUZZ_CHECK(streams.Out() ==
               "\n  program <input> <output>\n\n  example: sectrim.exe infile outfile\n\n"
               "\n  Check number of arguments.\n"
               "\n  Press Enter to exit this program.\n");
    FUZZ_CHECK(streams.Err().empty());
    FUZZ_CHECK(!fs::exists(out));
    FUZZ_CHECK(vellisk::fuzzing::ReadWholeFile(in) == content);
  }
  }
  return 0;
}
