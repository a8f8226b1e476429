// A rip in the folder of its own image: refused where the rip or the printed rebuild would write
// over or delete the image, a file its cue sheet names or a .sbi beside it, by file identity;
// taken where they stay, and the rebuild there leaves the image as it was.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/game_build.h"
#include "tools/ripcd/ripcd_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

// A small game built by our own pieces: orig\disc.bin and orig\disc.cue.
std::vector<uint8_t> MakeGame(const TempFolder& dir) {
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("orig\\disc\\GAME.EXE", Pattern(9000, 1));
  dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(5000, 2));
  dir.Write("orig\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  EXPECT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 0), "");
  return ReadBytes("orig/disc.bin");
}

// A .sbi of one protected sector (sector 16, 00:02:16 with the lead-in's 150 frames).
std::vector<uint8_t> ProtectionFile() {
  std::vector<uint8_t> sbi = {'S', 'B', 'I', 0, 0x00, 0x02, 0x16, 0x01};
  for (uint8_t i = 0; i < 10; ++i) sbi.push_back(uint8_t(0x41 + i));
  return sbi;
}

// False where the file system makes no hard links.
bool Link(const fs::path& existing, const fs::path& link) {
  std::error_code failed;
  fs::create_directories(link.parent_path(), failed);
  fs::create_hard_link(existing, link, failed);
  return !failed;
}

// A cue sheet of one data track in `bin`.
std::string SheetNaming(const std::string& bin) {
  return "FILE \"" + bin + "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
}
// A dump in the folder dump: the image as `bin`, and the cue sheet `cue` that names it.
bool Dump(const std::vector<uint8_t>& image, const std::string& bin, const std::string& cue) {
  fs::create_directories("dump");
  SaveBytes("dump/" + bin, image);
  std::ofstream("dump/" + cue, std::ios::binary) << SheetNaming(bin);
  return true;
}

// The message as the system writes its paths: the cases write them with backslashes.
std::string InSystemForm(std::string text) {
  for (char& c : text)
    if (c == '\\') c = char(fs::path::preferred_separator);
  return text;
}

struct Case {
  const char* name;
  // Lays the input out below the current folder; false where this system cannot.
  bool (*lay)(const std::vector<uint8_t>& image);
  std::vector<std::string> arguments;
  const char* said; // paths with backslashes
  const char* kept; // the input that must stay as it was
};

const Case kCases[] = {
    {"ARawImageNamedDiscImgInTheDefaultFolder",
     [](const std::vector<uint8_t>& image) {
       SaveBytes("disc.img", image);
       return true;
     },
     {"disc.img"},
     "ripcd: disc.img is .\\disc.img, which the rebuild there writes and then deletes: the rip "
     "would destroy what it reads; rip into another folder, such as .\\disc-rip",
     "disc.img"},
    {"ACueSheetNamedDiscCue",
     [](const std::vector<uint8_t>& image) {
       return Dump(image, "disc.bin", "disc.cue");
     },
     {"dump/disc.cue", "dump"},
     "is dump\\disc.cue, which the rip or its rebuild writes over",
     "dump/disc.cue"},
    {"ATrackFileThatTheSheetNames",
     [](const std::vector<uint8_t>& image) {
       return Dump(image, "disc.bin", "game.cue");
     },
     {"dump/game.cue", "dump/"},
     "is dump\\disc.bin, which the rip or its rebuild writes over",
     "dump/disc.bin"},
    {"TheSameFileByAnotherName",
     [](const std::vector<uint8_t>& image) {
       SaveBytes("game.bin", image);
       return Link("game.bin", "out/disc.log");
     },
     {"game.bin", "out"},
     "game.bin is out\\disc.log, which the rip or its rebuild writes over",
     "game.bin"},
    {"ASbiBesideTheImage",
     [](const std::vector<uint8_t>& image) {
       SaveBytes("game.bin", image);
       SaveBytes("game.sbi", ProtectionFile());
       return Link("game.sbi", "out/QSHEET.TOC");
     },
     {"game.bin", "out"},
     "game.sbi is out\\QSHEET.TOC, which the rebuild there writes and then deletes",
     "game.sbi"},
    {"AnImageInTheDiscFolderThatReplaceReplaces",
     [](const std::vector<uint8_t>& image) {
       fs::create_directories("out/disc");
       SaveBytes("out/disc/game.bin", image);
       return true;
     },
     {"--replace", "out/disc/game.bin", "out"},
     "lies in out\\disc, a folder that the rip replaces (with --replace)",
     "out/disc/game.bin"},
};

class RipInItsImagesFolder : public ::testing::TestWithParam<Case> {};

TEST_P(RipInItsImagesFolder, IsRefusedWhereTheRebuildWouldDestroyTheImage) {
  TempFolder dir;
  const std::vector<uint8_t> image = MakeGame(dir);
  if (!GetParam().lay(image)) GTEST_SKIP() << "this file system makes no hard links";
  const std::vector<uint8_t> before = ReadBytes(GetParam().kept);

  std::ostringstream out, err;
  EXPECT_EQ(ripcd::RunRipcd(GetParam().arguments, out, err), 1);
  EXPECT_NE(err.str().find(InSystemForm(GetParam().said)), std::string::npos) << err.str();
  EXPECT_EQ(ReadBytes(GetParam().kept), before);
  EXPECT_FALSE(fs::exists("filelist.txt") || fs::exists("out/filelist.txt") ||
               fs::exists("dump/filelist.txt"));
}

INSTANTIATE_TEST_SUITE_P(Inputs, RipInItsImagesFolder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Beside an image of another name the rip goes ahead, and building there keeps the image, its
// cue sheet and its .sbi.
TEST(RipInItsImagesFolder, IsTakenWhereTheImageStaysAndTheRebuildKeepsIt) {
  TempFolder dir;
  const std::vector<uint8_t> image = MakeGame(dir);
  Dump(image, "game.bin", "game.cue");
  SaveBytes("dump/game.sbi", ProtectionFile());
  std::string said;
  ASSERT_EQ(Rip("dump/game.cue", "dump", said), 0) << said;
  ASSERT_EQ(BuildGame(dir.path() / "dump", dir.AppPath() + "\\dump", 0), "");
  EXPECT_EQ(ReadBytes("dump/disc.bin"), image);
  EXPECT_EQ(ReadBytes("dump/game.bin"), image);
  EXPECT_EQ(ReadBytes("dump/game.sbi"), ProtectionFile());
  const std::vector<uint8_t> cue = ReadBytes("dump/game.cue");
  EXPECT_EQ(std::string(cue.begin(), cue.end()), SheetNaming("game.bin"));
}

} // namespace
} // namespace vellisk::testing
