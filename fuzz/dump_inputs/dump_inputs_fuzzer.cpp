// The readers of the files a user downloads beside a dump, on any bytes: a CHD (opened, every hunk
// read, and unpacked with the system's temporary folder inside the scratch folder), the zip
// archive a dat comes in, the dat itself, a sub-channel file of both forms, and the rip's
// original-hashes.txt. Whatever the bytes, each reader returns or throws its own kind of error
// with a message that names the file; an unpacking that fails leaves no folder behind. The
// allocations that the file's size fields drive are bounded by the .options file's memory limits.
//
// Input: byte 0 chooses the reader (modulo 6: CHD, zip, dat, .sbi, .lsd, hashes text); the rest
// is the file's bytes.
#include "fuzz/common/check.h"
#include "fuzz/common/scratch.h"
#include "tools/cdxa/dump_hashes.h"
#include "tools/cdxa/subchannel_file.h"
#include "tools/ripcd/chd_file.h"
#include "tools/ripcd/chd_image.h"
#include "tools/ripcd/dat_archive.h"
#include "tools/ripcd/dat_match.h"
#include "tools/ripcd/rip_error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace fs = std::filesystem;

namespace {

fs::path gScratch;

// Unpacking writes every track out: beyond this many bytes of hunks the run would take the time
// of many inputs, so a larger CHD is read at its first and last hunks and not unpacked.
constexpr uint64_t kMostUnpackedBytes = uint64_t(48) << 20;

bool Names(const std::exception& error, const std::string& file) {
  return std::string(error.what()).find(file) != std::string::npos;
}

bool Empty(const fs::path& folder) {
  std::error_code ignored;
  return fs::is_empty(folder, ignored);
}

// A dump whose two tracks the seed dat lists, so that matches are met as well as misses.
vellisk::cdxa::DumpDigests Image() {
  vellisk::cdxa::DumpDigests image;
  for (int number = 1; number <= 2; ++number) {
    vellisk::toolsystem::ContentDigest digest;
    digest.size = 9408;
    digest.crc32 = 0x1a2b3c4d;
    for (int i = 0; i < 16; ++i) digest.md5[i] = uint8_t(i * 0x11);
    for (int i = 0; i < 20; ++i) digest.sha1[i] = uint8_t((i % 16) * 0x11);
    image.tracks.push_back({number, digest});
  }
  return image;
}

void CheckDat(const std::string& text, const std::string& shown) {
  std::vector<vellisk::ripcd::DatEntry> entries;
  try {
    entries = vellisk::ripcd::ReadDat(text, shown);
  } catch (const vellisk::ripcd::RipError& error) {
    FUZZ_CHECK(Names(error, shown));
    return;
  }
  FUZZ_CHECK(!entries.empty());
  for (const auto& entry : entries) FUZZ_CHECK(!entry.tracks.empty());
  const std::vector<std::string> verdict = vellisk::ripcd::DatVerdict(entries, Image(), shown);
  FUZZ_CHECK(!verdict.empty() && verdict.front().rfind(shown + ": ", 0) == 0);
}

void CheckZip(const std::string& bytes) {
  std::string shown, text;
  try {
    text = vellisk::ripcd::DatOfZip(bytes, "seed.zip", shown);
  } catch (const vellisk::ripcd::RipError& error) {
    FUZZ_CHECK(Names(error, "seed.zip"));
    return;
  }
  FUZZ_CHECK(shown.rfind("seed.zip (", 0) == 0 && shown.back() == ')');
  CheckDat(text, shown);
}

void CheckSubchannel(const std::vector<uint8_t>& bytes, vellisk::cdxa::SubchannelForm form) {
  vellisk::cdxa::SubchannelFile file;
  std::string problem;
  if (!vellisk::cdxa::ReadSubchannelFile(bytes, form, file, problem)) {
    FUZZ_CHECK(!problem.empty());
    return;
  }
  FUZZ_CHECK(file.form == form && !file.sectors.empty());
  FUZZ_CHECK(std::adjacent_find(file.sectors.begin(), file.sectors.end(),
                                [](uint32_t a, uint32_t b) { return a >= b; }) ==
             file.sectors.end());
  // A BCD time reaches 99:59:74 at most.
  FUZZ_CHECK(file.sectors.back() < 100 * 60 * 75);
}

void CheckHashes(const std::string& text) {
  vellisk::cdxa::DumpDigests digests;
  try {
    digests = vellisk::cdxa::ReadDumpDigests(text, "original-hashes.txt");
  } catch (const std::runtime_error& error) {
    FUZZ_CHECK(typeid(error) == typeid(std::runtime_error));
    FUZZ_CHECK(Names(error, "original-hashes.txt"));
    return;
  }
  for (size_t i = 0; i < digests.tracks.size(); ++i) {
    FUZZ_CHECK(digests.tracks[i].number >= 1 && digests.tracks[i].number <= 99);
    FUZZ_CHECK(i == 0 || digests.tracks[i - 1].number < digests.tracks[i].number);
  }
  // What it read is written back as the same digests.
  const auto again =
      vellisk::cdxa::ReadDumpDigests(vellisk::cdxa::DumpDigestsText(digests), "again");
  FUZZ_CHECK(again.tracks.size() == digests.tracks.size());
  FUZZ_CHECK(vellisk::cdxa::SameDigest(again.image, digests.image));
  FUZZ_CHECK(again.protectedSectors.size() == digests.protectedSectors.size());
}

// Reads the hunks `first` to `last` - 1; false once one is refused.
bool ReadHunks(const vellisk::ripcd::ChdFile& chd, uint32_t first, uint32_t last) {
  std::vector<uint8_t> hunk;
  for (uint32_t h = first; h < last; ++h) {
    try {
      chd.ReadHunk(h, hunk);
    } catch (const vellisk::ripcd::RipError& error) {
      FUZZ_CHECK(Names(error, "in.chd: hunk "));
      return false;
    }
    FUZZ_CHECK(hunk.size() == chd.hunkBytes());
  }
  return true;
}

void CheckChd(const uint8_t* data, size_t size) {
  vellisk::fuzzing::WriteWholeFile("in.chd", data, size);
  std::unique_ptr<vellisk::ripcd::ChdFile> chd;
  try {
    chd = vellisk::ripcd::ChdFile::Open("in.chd");
  } catch (const vellisk::ripcd::RipError& error) {
    FUZZ_CHECK(Names(error, "in.chd"));
    return;
  }
  FUZZ_CHECK(chd->hunkCount() > 0 && chd->hunkBytes() % vellisk::ripcd::kChdFrameBytes == 0);
  FUZZ_CHECK(!chd->tracks().empty());
  // Tracks as a cue sheet can name them: each once, in order, none empty.
  for (size_t i = 0; i < chd->tracks().size(); ++i) {
    const auto& track = chd->tracks()[i];
    FUZZ_CHECK(track.number >= 1 && track.number <= 99 && track.frames > 0);
    FUZZ_CHECK(i == 0 || chd->tracks()[i - 1].number < track.number);
  }
  const uint32_t hunks = chd->hunkCount();
  const bool small = uint64_t(hunks) * chd->hunkBytes() <= kMostUnpackedBytes;
  if (small) {
    ReadHunks(*chd, 0, hunks);
  } else {
    ReadHunks(*chd, 0, std::min(hunks, 2u));
    ReadHunks(*chd, hunks - std::min(hunks, 2u), hunks);
    return;
  }
  chd.reset();

  const fs::path tmp = gScratch / "tmp";
  try {
    vellisk::ripcd::UnpackedChd unpacked("in.chd", [](uint64_t, uint64_t) {});
    FUZZ_CHECK(fs::is_regular_file(unpacked.cuePath()));
    FUZZ_CHECK(fs::path(unpacked.cuePath()).parent_path().parent_path() == tmp);
    FUZZ_CHECK(!unpacked.digests().tracks.empty());
  } catch (const vellisk::ripcd::RipError& error) {
    FUZZ_CHECK(Names(error, "in.chd"));
  }
  FUZZ_CHECK(Empty(tmp));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  gScratch = vellisk::fuzzing::MakeScratchFolder("dump_inputs");
  fs::create_directories(gScratch / "tmp");
  // The unpacked CHD's folder goes into the system's temporary folder: here, the scratch one.
  setenv("TMPDIR", (gScratch / "tmp").c_str(), 1);
  vellisk::fuzzing::SilenceStandardOutput();
  vellisk::fuzzing::ConfineWrites({gScratch}, *argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vellisk::fuzzing::EmptyFolder(gScratch / "run");
  vellisk::fuzzing::CurrentFolder current(gScratch / "run");
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 6) {
  case 0: CheckChd(data + 1, size - 1); break;
  case 1: CheckZip(text); break;
  case 2: CheckDat(text, "seed.dat"); break;
  case 3: CheckSubchannel(bytes, vellisk::cdxa::SubchannelForm::Sbi); break;
  case 4: CheckSubchannel(bytes, vellisk::cdxa::SubchannelForm::Lsd); break;
  case 5: CheckHashes(text); break;
  }
  return 0;
}
