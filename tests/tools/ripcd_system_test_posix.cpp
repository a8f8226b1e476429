// What the system can hand ripcd that no image is (a FIFO, a device), and a disk that fills
// while the rip is written (posix: a FIFO of the test's own, /dev/zero, a small tmpfs).
#include "tests/harness/small_disk.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/game_build.h"
#include "tools/ripcd/ripcd_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

// Each is refused at once: a FIFO without a writer would hold a plain open forever.
TEST(RipRefusesNoFile, AFifoOrADeviceAsTheImageOrInTheCueSheet) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo("pipe.bin", 0600), 0);
  std::ofstream("pipe.cue", std::ios::binary)
      << "FILE \"pipe.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
  const std::pair<const char*, const char*> kCases[] = {
      {"pipe.bin", "\"pipe.bin\" is not a regular file but a FIFO or a device: no disc image"},
      {"/dev/zero", "\"/dev/zero\" is not a regular file but a FIFO or a device: no disc image"},
      {"pipe.cue", "pipe.cue names pipe.bin, which is not a regular file but a FIFO or a device"},
  };
  for (const auto& [image, message] : kCases) {
    SCOPED_TRACE(image);
    std::string said;
    EXPECT_EQ(Rip(image, "out", said), 1);
    EXPECT_NE(said.find(message), std::string::npos) << said;
    EXPECT_FALSE(dir.Exists("out"));
  }
}

// The folder's files after a rip, each with its size.
std::string Listing(const fs::path& folder) {
  std::vector<std::string> lines;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(folder, failed);
       it != fs::recursive_directory_iterator(); ++it)
    lines.push_back(fs::relative(it->path(), folder).generic_string());
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += " " + line;
  return text;
}

// A disk that fills on the way, wherever: the rip names what it could not write and FOLDER, which
// it made, is gone again; no half-made LICENSE folder or staging tree stays. Sizes from one that
// takes no file to one that takes all.
TEST(RipOnAFullDisk, LeavesNothingBehindWhereverTheDiskFills) {
  TempFolder dir;
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("orig\\disc\\GAME.EXE", Pattern(9000, 1));
  dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(5000, 2));
  dir.Write("orig\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 0), "");
  const std::string image = (dir.path() / "orig" / "disc.bin").string();
  bool sawLicenceFail = false, sawWhole = false;
  for (unsigned kib : {8u, 24u, 40u, 56u, 72u, 200u}) {
    SCOPED_TRACE(kib);
    fs::create_directories(dir.path() / "small");
    const auto outcome = OnSmallDisk(dir.path() / "small", kib, [&] {
      std::ostringstream out, err;
      const int status = ripcd::RunRipcd({image, "out"}, out, err);
      return std::to_string(status) + "|" + err.str() + "|" + Listing(".");
    });
    if (!outcome) GTEST_SKIP() << "this system lets no test make a disk of its own";
    const std::string status = outcome->substr(0, 1);
    if (status == "0") {
      sawWhole = true;
      EXPECT_NE(outcome->find(" out/LICENSE/LICENSEJ.DAT out/disc out/disc/ALPHA"),
                std::string::npos)
          << *outcome;
      continue;
    }
    EXPECT_EQ(status, "1") << *outcome;
    EXPECT_TRUE(outcome->find("ripcd: cannot write ") != std::string::npos ||
                outcome->find("ripcd: cannot create ") != std::string::npos)
        << *outcome;
    sawLicenceFail = sawLicenceFail || outcome->find("LICENSEJ.DAT") != std::string::npos;
    EXPECT_EQ(outcome->substr(outcome->rfind('|')), "|") << *outcome;
  }
  EXPECT_TRUE(sawLicenceFail);
  EXPECT_TRUE(sawWhole);
}

} // namespace
} // namespace vellisk::testing
