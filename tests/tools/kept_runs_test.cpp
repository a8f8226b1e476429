// The sectors a rip keeps raw, gathered into runs and written a piece at a time: a data track
// padded with many sectors that nothing names (what some tools leave after the volume), next to
// a sector whose codes are not buildcd's, rips into one file for each run holding the image's own
// bytes, and the rebuild is the original track in every sector. What the build cannot keep of a
// rip is said.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/foreign_image.h"
#include "tests/tools/game_build.h"
#include "tools/buildcd/buildcd_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPadding = 20000; // some 47 MB, 45 of the rip's pieces
constexpr uint32_t kPaddingStart = 55;

std::vector<uint8_t> Sectors(const std::vector<uint8_t>& image, uint32_t first, uint32_t count) {
  return std::vector<uint8_t>(image.begin() + first * 2352, image.begin() + (first + count) * 2352);
}

// SYSTEM.CNF at sector 25, and the boot file it names, of `bootBytes` bytes, from sector 30 on.
ForeignImage BootableImage(size_t bootBytes) {
  ForeignImage image;
  const std::string cnf = "BOOT = cdrom:\\SLPS_999.99;1\r\nTCB = 4\r\n";
  image.files.resize(2);
  image.files[0].path = "SYSTEM.CNF";
  image.files[0].bytes.assign(cnf.begin(), cnf.end());
  image.files[0].sector = 25;
  image.files[1].path = "SLPS_999.99";
  image.files[1].bytes = Pattern(bootBytes, 1);
  image.files[1].sector = 30;
  return image;
}

// The image as orig.bin in the current folder; its bytes.
std::vector<uint8_t> WriteOriginal(const ForeignImage& image) {
  const std::vector<uint8_t> original = image.Build();
  std::ofstream("orig.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(original.data()), std::streamsize(original.size()));
  return original;
}

TEST(KeptRuns, ATrackPaddedWithUnnamedSectorsRipsTheirBytesAndRebuildsIdentical) {
  TempFolder dir;
  // 25 sectors from 30 on; the EDC of its last, sector 54, is spoilt: a run of codes that ends
  // where the run of unnamed sectors begins.
  ForeignImage image = BootableImage(50000);
  image.files[1].wrongEdc = {24};
  image.gaps.push_back({kPaddingStart, kPadding, 7});
  image.trackSectors = kPaddingStart + kPadding + 10;
  const std::vector<uint8_t> original = WriteOriginal(image);

  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  EXPECT_NE(said.find(std::to_string(kPadding) +
                      " sectors that nothing names and 1 sectors whose codes or sub-headers"),
            std::string::npos)
      << said;
  const fs::path keep = dir.path() / "rip" / "keep";
  EXPECT_EQ(ReadBytes((keep / "sector_000054.raw").string()), Sectors(original, 54, 1));
  const std::string gap = "gap_0000" + std::to_string(kPaddingStart) + ".raw";
  EXPECT_TRUE(ReadBytes((keep / gap).string()) == Sectors(original, kPaddingStart, kPadding));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(keep)) ++files;
  EXPECT_EQ(files, 2u);
  EXPECT_NE(ReadText("rip/keep.txt").find("SECTORS " + std::to_string(kPaddingStart) + " " +
                                          std::to_string(kPadding) + " gap keep\\" + gap),
            std::string::npos);

  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  const std::vector<uint8_t> rebuilt = ReadBytes("rip/disc.bin");
  ASSERT_EQ(rebuilt.size(), original.size());
  for (uint32_t s = 0; s < original.size() / 2352; ++s)
    ASSERT_EQ(std::memcmp(rebuilt.data() + size_t(s) * 2352, original.data() + size_t(s) * 2352,
                          2352),
              0)
        << "sector " << s;
}

// What the build cannot keep of the original is said, every item once and in the order of the
// volume: the path tables' places before the records, and each record's loss naming it.
TEST(KeptRuns, WhatTheBuildCannotKeepIsSaidInTheOrderOfTheVolume) {
  TempFolder dir;
  WriteOriginal(BootableImage(5000));
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");

  // The original had no optional tables, one record without an XA field and a version of 12.
  std::string keep = ReadText("rip/keep.txt");
  const auto change = [&](const std::string& from, const std::string& to) {
    const size_t at = keep.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in\n" << keep;
    keep.replace(at, from.size(), to);
  };
  change("PATHTABLES 18 19 20 21", "PATHTABLES 18 0 20 0");
  change("0x0d55 0 1 data 5000 SLPS_999.99", "0x0d55 0 12 data 5000 SLPS_999.99");
  change("0x0d55 0 1 data 38 SYSTEM.CNF", "- 0 1 data 38 SYSTEM.CNF");
  std::ofstream("rip/keep.txt", std::ios::binary) << keep;

  const fs::path previous = fs::current_path();
  fs::current_path(dir.path() / "rip");
  std::ostringstream out, err;
  const int status = buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err);
  fs::current_path(previous);
  const std::string told = out.str() + err.str();
  ASSERT_EQ(status, 0) << told;
  const std::string lost[] = {
      "not kept: the path tables' places (sectors 18 0 20 0 on the original, 0 for none)",
      "not kept: the version 12 of \\SLPS_999.99; it is 1 now",
      "not kept: the record of \\SYSTEM.CNF carried no XA field; it has one now"};
  size_t after = 0;
  for (const std::string& line : lost) {
    const size_t at = told.find(line, after);
    ASSERT_NE(at, std::string::npos) << line << " after byte " << after << " of\n" << told;
    EXPECT_EQ(told.find(line, at + 1), std::string::npos) << line << " twice in\n" << told;
    after = at + line.size();
  }
}

} // namespace
} // namespace vellisk::testing
