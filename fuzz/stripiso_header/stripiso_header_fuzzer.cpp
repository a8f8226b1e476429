// stripiso on an image whose header and size come from the input: every header field, a catalog
// of any bytes, counts of no sectors and counts that disagree with the file's size, and a version
// 2 header's track list. A run that
// succeeds must have copied exactly the sectors the header counts and written a cue sheet of the
// expected lines only; a refused run must say why in one line, leave no temporary file, and
// remove the outputs of an earlier run (there is no valid image to replace them).
//
// Input: byte 0 bit 0 set: bytes 1-64 are the header and the file is padded with sectors to the
// size the header gives, bytes 65-66 moving it by up to 255 bytes either way (sizes up to 4 MiB);
// otherwise the bytes from 1 on are the whole file.
#include "fuzz/common/check.h"
#include "fuzz/common/scratch.h"
#include "tools/cdxa/image_file.h"
#include "tools/stripiso/stripiso_command.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kLargestFile = uint64_t(4) << 20;

fs::path gScratch;

uint32_t Little32(const unsigned char* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

std::vector<unsigned char> MakeImage(const uint8_t* data, size_t size) {
  std::vector<unsigned char> file(data + 1, data + size);
  if (!(data[0] & 1) || size < 67) return file;
  file.resize(64);
  const uint64_t offset = Little32(file.data() + 12);
  const uint64_t sectors = Little32(file.data() + 20);
  const int shift = int(data[65]) - int(data[66]);
  const uint64_t wanted = offset + sectors * 2352;
  if (wanted > kLargestFile || int64_t(wanted) + shift < 64) return file;
  file.resize(size_t(int64_t(wanted) + shift));
  for (size_t i = 64; i < file.size(); ++i) file[i] = static_cast<unsigned char>(i * 31 + i / 2352);
  return file;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  FUZZ_CHECK(start == text.size());
  return lines;
}

bool IsDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gScratch = vellisk::fuzzing::MakeScratchFolder("stripiso_header");
  vellisk::fuzzing::ConfineWrites({gScratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vellisk::fuzzing::CurrentFolder here(gScratch);
  const std::vector<unsigned char> image = MakeImage(data, size);
  vellisk::fuzzing::WriteWholeFile("disc.img", image.data(), image.size());
  vellisk::fuzzing::WriteWholeFile("out.bin", "earlier", 7);
  vellisk::fuzzing::WriteWholeFile("out.cue", "earlier", 7);

  std::ostringstream out, err;
  const int status = vellisk::stripiso::RunStripiso({"s", "2352", "disc.img", "out.bin"}, out, err);
  FUZZ_CHECK(!fs::exists("out.bin.part") && !fs::exists("out.cue.part"));
  std::string problem;
  const auto facts = vellisk::cdxa::DecodeImageHeader(image.data(), image.size(), problem);
  if (status != 0) {
    FUZZ_CHECK(status == 1);
    const std::string message = err.str();
    FUZZ_CHECK(message.rfind("stripiso: ", 0) == 0 && message.find('\n') == message.size() - 1);
    FUZZ_CHECK(message.find("; removed out.bin and out.cue of an earlier build\n") !=
               std::string::npos);
    FUZZ_CHECK(!fs::exists("out.bin") && !fs::exists("out.cue"));
    return 0;
  }
  FUZZ_CHECK(facts && facts->sectorCount > 0 && err.str().empty());
  FUZZ_CHECK(image.size() == facts->dataOffset + facts->fileSectors() * 2352);
  const std::vector<unsigned char> written = vellisk::fuzzing::ReadWholeFile("out.bin");
  FUZZ_CHECK(written == std::vector<unsigned char>(image.begin() + facts->dataOffset, image.end()));
  const std::vector<unsigned char> sheet = vellisk::fuzzing::ReadWholeFile("out.cue");
  const std::vector<std::string> lines = Lines(std::string(sheet.begin(), sheet.end()));
  const bool catalog = !lines.empty() && lines[0].rfind("CATALOG ", 0) == 0;
  size_t trackLines = 0; // of the audio tracks that a version 2 header lists
  for (const auto& track : facts->audioTracks) trackLines += track.pregapSectors > 0 ? 3 : 2;
  FUZZ_CHECK(lines.size() == (catalog ? 4u : 3u) + trackLines);
  if (catalog) FUZZ_CHECK(lines[0].size() == 21 && IsDigits(lines[0].substr(8)));
  const size_t first = catalog ? 1 : 0;
  FUZZ_CHECK(lines[first] == "FILE \"out.bin\" BINARY");
  FUZZ_CHECK(lines[first + 1] == "  TRACK 01 MODE2/2352");
  FUZZ_CHECK(lines[first + 2] == "    INDEX 01 00:00:00");
  size_t at = first + 3;
  for (size_t i = 0; i < facts->audioTracks.size(); ++i) {
    char track[32];
    std::snprintf(track, sizeof(track), "  TRACK %02u AUDIO", unsigned(i + 2));
    FUZZ_CHECK(lines[at] == track);
    at += facts->audioTracks[i].pregapSectors > 0 ? 3 : 2;
  }
  return 0;
}
