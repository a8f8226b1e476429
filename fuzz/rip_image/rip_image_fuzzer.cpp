// ripcd's reading of an image: a small, sound volume made here (a root, a subdirectory, SYSTEM.CNF,
// the boot file, a stream) is changed by the input's patches and handed to RunRipcd as a raw .bin,
// a .iso or a cue sheet with its .bin. Whatever the bytes, a run ends with status 0 or 1; a refused
// run says why and leaves nothing that looks like a rip; a finished one leaves filelist.txt whose
// every path names a file or folder that it wrote.
//
// Input: byte 0 chooses the form (bits 0-1: raw .bin, .iso, cue sheet, cue sheet of the input's
// text); then patches of 2 bytes offset (into the image, taken modulo its size), 1 byte length,
// and that many bytes.
#include "fuzz/common/check.h"
#include "fuzz/common/scratch.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_head.h"
#include "tools/ripcd/ripcd_command.h"

#include <cstring>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSectors = 30;
fs::path gScratch;

void Record(std::vector<uint8_t>& blocks, uint32_t sector, size_t& at, const std::string& name,
            uint32_t extent, uint32_t size, bool directory, uint16_t xa) {
  vellisk::cdxa::DirectoryRecordFacts facts;
  facts.identifier = name;
  facts.extent = extent;
  facts.dataLength = size;
  facts.flags = directory ? vellisk::cdxa::kFlagDirectory : 0;
  facts.xaAttributes = xa;
  vellisk::cdxa::WriteDirectoryRecord(blocks.data() + sector * 2048 + at, facts, {});
  at += vellisk::cdxa::DirectoryRecordSize(name.size());
}

// 2048-byte blocks of the volume: 16 PVD, 17 terminator, 18 root, 19 SUB, 20 SYSTEM.CNF, 21-22
// GAME.EXE, 23-24 SUB\MOVIE.STR (two Form 2 sectors), 25 SUB\DATA.BIN.
std::vector<uint8_t> Blocks() {
  std::vector<uint8_t> blocks(kSectors * 2048, 0);
  uint8_t* pvd = blocks.data() + 16 * 2048;
  pvd[0] = 1;
  std::memcpy(pvd + 1, "CD001", 5);
  pvd[6] = 1;
  vellisk::cdxa::PutLittle32(pvd + 80, kSectors);
  pvd[128] = 0x00;
  pvd[129] = 0x08;
  pvd[156] = 34;
  vellisk::cdxa::PutLittle32(pvd + 158, 18);
  vellisk::cdxa::PutLittle32(pvd + 166, 2048);
  pvd[181] = 2;
  pvd[188] = 1;
  std::memcpy(blocks.data() + 17 * 2048,
              "\xff"
              "CD001\x01",
              7);
  size_t at = 0;
  Record(blocks, 18, at, std::string(1, '\0'), 18, 2048, true, 0x8800);
  Record(blocks, 18, at, std::string(1, '\1'), 18, 2048, true, 0x8800);
  Record(blocks, 18, at, "GAME.EXE;1", 21, 3000, false, 0x0800);
  Record(blocks, 18, at, "SUB", 19, 2048, true, 0x8800);
  Record(blocks, 18, at, "SYSTEM.CNF;1", 20, 27, false, 0x0800);
  at = 0;
  Record(blocks, 19, at, std::string(1, '\0'), 19, 2048, true, 0x8800);
  Record(blocks, 19, at, std::string(1, '\1'), 18, 2048, true, 0x8800);
  Record(blocks, 19, at, "DATA.BIN;1", 25, 100, false, 0x0800);
  Record(blocks, 19, at, "MOVIE.STR;1", 23, 2 * 2336, false, 0x3000);
  std::memcpy(blocks.data() + 20 * 2048, "BOOT = cdrom:\\GAME.EXE;1\r\n", 27);
  for (size_t i = 0; i < 3000; ++i) blocks[21 * 2048 + i] = uint8_t(i * 7);
  return blocks;
}

std::vector<uint8_t> Raw(const std::vector<uint8_t>& blocks) {
  std::vector<uint8_t> raw(kSectors * 2352, 0);
  for (uint32_t s = 0; s < kSectors; ++s) {
    uint8_t* sector = raw.data() + s * 2352;
    const bool stream = s == 23 || s == 24;
    vellisk::cdxa::WriteSectorHead(sector, s, {1, 1, uint8_t(stream ? 0x64 : 0x08), 0});
    std::memcpy(sector + 24, blocks.data() + s * 2048, 2048);
    if (stream)
      vellisk::cdxa::EncodeForm2(sector);
    else
      vellisk::cdxa::EncodeForm1(sector);
  }
  return raw;
}

void Patch(std::vector<uint8_t>& image, const uint8_t* data, size_t size) {
  for (size_t at = 0; at + 3 <= size;) {
    const size_t offset = (size_t(data[at]) << 8 | data[at + 1]) * 7 % image.size();
    const size_t length = data[at + 2];
    at += 3;
    for (size_t i = 0; i < length && at < size; ++i, ++at)
      image[(offset + i) % image.size()] = data[at];
  }
}

bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// Every path of filelist.txt's DIR, FILE, LAY and EXE lines names what the rip wrote.
void CheckList(const fs::path& out) {
  const auto bytes = vellisk::fuzzing::ReadWholeFile(out / "filelist.txt");
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(lines, line);) {
    FUZZ_CHECK(!line.empty() && line.back() == '\r');
    std::istringstream words(line.substr(0, line.find(';')));
    std::string keyword, argument, place;
    words >> keyword >> argument >> place;
    const bool named = keyword == "FILE" || keyword == "LAY" || keyword == "EXE";
    const std::string path = keyword == "DIR" ? place : named ? argument : "";
    if (path.empty()) continue;
    FUZZ_CHECK(path.rfind(".\\disc", 0) == 0);
    fs::path native = out;
    std::string part;
    for (char c : path.substr(2) + "\\") {
      if (c != '\\') {
        part += c;
        continue;
      }
      FUZZ_CHECK(!part.empty() && part != "." && part != "..");
      native /= part;
      part.clear();
    }
    FUZZ_CHECK(Exists(native));
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gScratch = vellisk::fuzzing::MakeScratchFolder("rip_image");
  vellisk::fuzzing::SilenceStandardOutput();
  vellisk::fuzzing::ConfineWrites({gScratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vellisk::fuzzing::EmptyFolder(gScratch / "run");
  vellisk::fuzzing::CurrentFolder current(gScratch / "run");

  const int form = data[0] & 3;
  const std::vector<uint8_t> blocks = Blocks();
  std::vector<uint8_t> image = form == 1 ? blocks : Raw(blocks);
  std::string name = form == 1 ? "disc.iso" : "disc.bin";
  if (form == 3) {
    vellisk::fuzzing::WriteWholeFile("disc.cue", data + 1, size - 1);
  } else {
    Patch(image, data + 1, size - 1);
    if (form == 2) {
      const std::string cue =
          "FILE \"disc.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
      vellisk::fuzzing::WriteWholeFile("disc.cue", cue.data(), cue.size());
    }
  }
  vellisk::fuzzing::WriteWholeFile(name, image.data(), image.size());
  if (form >= 2) name = "disc.cue";

  std::ostringstream out, err;
  const int status = vellisk::ripcd::RunRipcd({name, "out"}, out, err);
  FUZZ_CHECK(status == 0 || status == 1);
  FUZZ_CHECK(!Exists("out/disc.ripcd-part"));
  if (status == 1) {
    FUZZ_CHECK(err.str().rfind("ripcd: ", 0) == 0);
    FUZZ_CHECK(!Exists("out/disc") && !Exists("out/filelist.txt"));
  } else {
    FUZZ_CHECK(err.str().empty());
    CheckList("out");
  }
  return 0;
}
