// The sectors a rip keeps raw, gathered into runs and written a piece at a time: a data track
// padded with many sectors that nothing names (what some tools leave after the volume), next to
// a sector whose codes are not buildcd's, rips into one file for each run holding the image's own
// bytes, and the rebuild is the original track in every sector.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/foreign_image.h"
#include "tests/tools/game_build.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kPadding = 20000; // some 47 MB, 45 of the rip's pieces
constexpr uint32_t kPaddingStart = 55;

std::vector<uint8_t> Sectors(const std::vector<uint8_t>& image, uint32_t first, uint32_t count) {
  return std::vector<uint8_t>(image.begin() + first * 2352, image.begin() + (first + count) * 2352);
}

TEST(KeptRuns, ATrackPaddedWithUnnamedSectorsRipsTheirBytesAndRebuildsIdentical) {
  TempFolder dir;
  ForeignImage image;
  const std::string cnf = "BOOT = cdrom:\\SLPS_999.99;1\r\nTCB = 4\r\n";
  image.files.resize(2);
  image.files[0].path = "SYSTEM.CNF";
  image.files[0].bytes.assign(cnf.begin(), cnf.end());
  image.files[0].sector = 25;
  // 25 sectors from 30 on; the EDC of its last, sector 54, is spoilt: a run of codes that ends
  // where the run of unnamed sectors begins.
  image.files[1].path = "SLPS_999.99";
  image.files[1].bytes = Pattern(50000, 1);
  image.files[1].sector = 30;
  image.files[1].wrongEdc = {24};
  image.gaps.push_back({kPaddingStart, kPadding, 7});
  image.trackSectors = kPaddingStart + kPadding + 10;
  const std::vector<uint8_t> original = image.Build();
  std::ofstream("orig.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(original.data()), std::streamsize(original.size()));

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

} // namespace
} // namespace vellisk::testing
