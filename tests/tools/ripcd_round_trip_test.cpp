// From an image to a rebuilt image: ripcd takes a disc apart, the folder it writes is built again
// as Vellisk builds it, and every file comes back at its sector with its length and bytes, the
// system area and the executable's table as they were. A file made longer moves what follows it
// by exactly what the file list's arithmetic says.
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/game_build.h"
#include "tests/tools/same_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kTableOffset = 0x87654; // SLUS00747: 983 entries of 8 bytes
constexpr size_t kTableBytes = 983 * 8;

// The table lists the files in an order unlike the folders' (ZETA before MID before ALPHA), with
// free sectors after Z1.BIN and before A1.BIN, and a sixth entry that names no file of the image;
// SYSTEM.CNF and the executable have no entry.
const char* const kOriginalList = "HOL SLUS00747\r\n"
                                  "SADR 22\r\n"
                                  "DIR 7 .\\disc\r\n"
                                  "DIR 4 .\\disc\\ALPHA\r\n"
                                  "DIR 4 .\\disc\\MID\r\n"
                                  "DIR 3 .\\disc\\ZETA\r\n"
                                  "FILE .\\disc\\ZETA\\Z1.BIN\r\n"
                                  "DIR 96 ; three free sectors\r\n"
                                  "FILE .\\disc\\MID\\M2.DAT\r\n"
                                  "FILE .\\disc\\ALPHA\\A2.STR\r\n"
                                  "FILE .\\disc\\MID\\M1.DAT\r\n"
                                  "DIR 64\r\n"
                                  "FILE .\\disc\\ALPHA\\A1.BIN\r\n"
                                  "ENTRY 4000 9000 0x21\r\n"
                                  "EXE .\\disc\\SLUS_007.47\r\n";

void WriteGame(const TempFolder& dir, const std::string& boot, bool withList,
               const std::string& licenseFile) {
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\" + boot + ";1\r\nTCB = 4\r\n");
  dir.Write("orig\\disc\\" + boot, Pattern(600000, 1));
  dir.Write("orig\\disc\\ZETA\\Z1.BIN", Pattern(5000, 2));
  dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(3000, 3));
  dir.Write("orig\\disc\\ALPHA\\A2.STR", MakeStream(10, 4));
  dir.Write("orig\\disc\\MID\\M1.DAT", std::vector<uint8_t>());
  dir.Write("orig\\disc\\MID\\M2.DAT", Pattern(70001, 5));
  std::vector<uint8_t> systemArea = Pattern(12 * 2336, 6);
  dir.Write("orig\\LICENSE\\" + licenseFile, systemArea);
  if (withList) dir.Write("orig\\filelist.txt", std::string(kOriginalList));
}

std::vector<uint8_t> TableOf(const RawDisc& disc, const std::string& executable) {
  const DiscEntry* entry = disc.Find(executable);
  if (!entry) return {};
  const auto bytes = disc.ReadFile(*entry);
  return std::vector<uint8_t>(bytes.begin() + kTableOffset,
                              bytes.begin() + kTableOffset + kTableBytes);
}

// ".\disc\ZETA\Z1.BIN" of each FILE line -> "/ZETA/Z1.BIN"
std::vector<std::string> FileLines(const std::string& listPath) {
  std::vector<std::string> files;
  std::istringstream lines(ReadText(listPath));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("FILE ", 0) != 0) continue;
    std::string path = line.substr(5 + std::string(".\\disc").size());
    path.erase(path.find_last_not_of("\r ") + 1);
    std::replace(path.begin(), path.end(), '\\', '/');
    files.push_back(path);
  }
  return files;
}

// Entry i of the executable's table names the sector and length of the i-th FILE line's file.
void ExpectTableNamesTheImage(const RawDisc& disc, const std::vector<uint8_t>& table,
                              const std::vector<std::string>& files) {
  ASSERT_FALSE(files.empty());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    const DiscEntry* entry = disc.Find(files[i]);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Little32(&table[8 * i]), entry->size);
    EXPECT_EQ(Little32(&table[8 * i + 4]) & 0xFFFFFF, entry->start);
  }
}

// Every file and directory that lay after sector `grown` lies `by` sectors further on; the rest
// where it was.
void ExpectMovedAfter(const RawDisc& original, const RawDisc& rebuilt, uint32_t grown,
                      uint32_t by) {
  for (const DiscEntry& entry : original.List()) {
    SCOPED_TRACE(entry.path);
    const DiscEntry* again = rebuilt.Find(entry.path);
    ASSERT_NE(again, nullptr);
    if (entry.size == 0) continue;
    EXPECT_EQ(again->start, entry.start > grown ? entry.start + by : entry.start);
  }
}

class RipRoundTrip : public ::testing::Test {
protected:
  // The region follows the identifier: SLUS is North America; GAMEEXE none, so Japan.
  void BuildOriginal(const std::string& boot, bool withList) {
    region_ = boot[2] == 'U' ? 1 : 0;
    WriteGame(dir, boot, withList, region_ == 1 ? "LICENSEA.DAT" : "LICENSEJ.DAT");
    ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", region_), "");
  }

  void RipAndRebuild(const std::string& image = "orig/disc.cue") {
    ASSERT_EQ(Rip(image, "rip", said), 0) << said;
    ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", region_), "");
  }

  TempFolder dir;
  std::string said;
  int region_ = 0;
};

TEST_F(RipRoundTrip, EveryFileKeepsItsSectorLengthAndBytesAndTheTableStaysAsItWas) {
  BuildOriginal("SLUS_007.47", true);
  RipAndRebuild();
  EXPECT_NE(said.find("every file and directory keeps its sector (2 gaps"), std::string::npos)
      << said;
  EXPECT_NE(said.find("5 matched to files, 1 naming no file"), std::string::npos) << said;
  EXPECT_NE(said.find("entry 6 names no file: kept as ENTRY 4000 9000 0x21"), std::string::npos)
      << said;
  EXPECT_NE(ReadText("rip/filelist.txt").find("TABLE 0x87654 983 XOR\r\n"), std::string::npos);
  EXPECT_TRUE(dir.Exists("rip\\LICENSE\\LICENSEA.DAT"));

  const RawDisc original(ReadBytes("orig/disc.bin"));
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  ExpectSameVolume(original, rebuilt);
  // The original's table is the list's order, unlike the folders' and the records'.
  ExpectTableNamesTheImage(
      original, TableOf(original, "/SLUS_007.47"),
      {"/ZETA/Z1.BIN", "/MID/M2.DAT", "/ALPHA/A2.STR", "/MID/M1.DAT", "/ALPHA/A1.BIN"});
  EXPECT_EQ(FileLines("rip/filelist.txt"),
            (std::vector<std::string>{"/ZETA/Z1.BIN", "/MID/M2.DAT", "/ALPHA/A2.STR", "/MID/M1.DAT",
                                      "/ALPHA/A1.BIN"}));
  EXPECT_EQ(TableOf(rebuilt, "/SLUS_007.47"), TableOf(original, "/SLUS_007.47"));
}

TEST_F(RipRoundTrip, AFileMadeLongerMovesWhatFollowsItByTheArithmeticAndTheTableFollows) {
  BuildOriginal("SLUS_007.47", true);
  RipAndRebuild();
  std::ofstream(dir.path() / "rip" / "disc" / "ZETA" / "Z1.BIN", std::ios::binary | std::ios::app)
      << std::string(3 * 2048, 'x'); // 5000 -> 11144 bytes: 3 -> 6 sectors
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", region_), "");

  const RawDisc original(ReadBytes("orig/disc.bin"));
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  ExpectMovedAfter(original, rebuilt, original.Find("/ZETA/Z1.BIN")->start, 3);
  EXPECT_EQ(rebuilt.Find("/ZETA/Z1.BIN")->size, 11144u);
  const std::vector<uint8_t> table = TableOf(rebuilt, "/SLUS_007.47");
  ExpectTableNamesTheImage(rebuilt, table, FileLines("rip/filelist.txt"));
  // The entry that names no file keeps its slot and values.
  EXPECT_EQ(std::vector<uint8_t>(&table[40], &table[48]),
            (std::vector<uint8_t>{0xA0, 0x0F, 0, 0, 0x28, 0x23, 0, 0x21}));
}

// SYSTEM.CNF and the boot file before the files of the table, as discs have them; the boot file
// made longer (code added, as translations do) takes its new sectors, and what follows it moves
// in the image and in the table alike.
TEST_F(RipRoundTrip, ABootFileMadeLongerMovesWhatFollowsItAndTheTableFollows) {
  region_ = 1;
  WriteGame(dir, "SLUS_007.47", false, "LICENSEA.DAT");
  std::string list = kOriginalList;
  const std::string after = "DIR 3 .\\disc\\ZETA\r\n";
  list.insert(list.find(after) + after.size(),
              "DIR 1 .\\disc\\SYSTEM.CNF\r\nDIR 9376 .\\disc\\SLUS_007.47\r\n"); // 293 sectors
  dir.Write("orig\\filelist.txt", list);
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", region_), "");
  RipAndRebuild();
  EXPECT_NE(said.find("every file and directory keeps its sector"), std::string::npos) << said;
  EXPECT_NE(ReadText("rip/filelist.txt").find("LAY .\\disc\\SLUS_007.47"), std::string::npos);
  const RawDisc original(ReadBytes("orig/disc.bin"));
  EXPECT_EQ(ReadBytes("rip/disc.bin"), ReadBytes("orig/disc.bin"));

  std::ofstream(dir.path() / "rip" / "disc" / "SLUS_007.47", std::ios::binary | std::ios::app)
      << std::string(3 * 2048, 'x'); // 600000 -> 606144 bytes: 293 -> 296 sectors
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", region_), "");
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  const uint32_t grown = original.Find("/SLUS_007.47")->start;
  ASSERT_LT(grown, original.Find("/ZETA/Z1.BIN")->start);
  ExpectMovedAfter(original, rebuilt, grown, 3);
  EXPECT_EQ(rebuilt.Find("/SLUS_007.47")->size, 606144u);
  ExpectTableNamesTheImage(rebuilt, TableOf(rebuilt, "/SLUS_007.47"),
                           FileLines("rip/filelist.txt"));
}

TEST_F(RipRoundTrip, FilesThatCannotKeepTheirSectorsAreNamedAndTheTableStillNamesTheImage) {
  BuildOriginal("SLUS_007.47", true);
  // The table's first two entries change places: its order is no longer that of the sectors.
  std::vector<uint8_t> image = ReadBytes("orig/disc.bin");
  const uint32_t exe = RawDisc(image).Find("/SLUS_007.47")->start;
  uint8_t* table =
      image.data() + size_t(exe + kTableOffset / 2048) * 2352 + 24 + kTableOffset % 2048;
  std::swap_ranges(table, table + 8, table + 8);
  std::ofstream("orig/swapped.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  RipAndRebuild("orig/swapped.bin");

  const RawDisc original(image);
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  const uint32_t z1 = original.Find("/ZETA/Z1.BIN")->start;
  EXPECT_NE(
      said.find("\\ZETA\\Z1.BIN lies at sector " + std::to_string(z1) + " on the image and at "),
      std::string::npos)
      << said;
  EXPECT_EQ(rebuilt.Find("/MID/M2.DAT")->start, original.Find("/MID/M2.DAT")->start);
  EXPECT_GT(rebuilt.Find("/ZETA/Z1.BIN")->start, z1);
  ExpectTableNamesTheImage(rebuilt, TableOf(rebuilt, "/SLUS_007.47"),
                           FileLines("rip/filelist.txt"));
}

TEST_F(RipRoundTrip, WithoutATableTheListHoldsEveryFileInSectorOrder) {
  BuildOriginal("GAME.EXE", false); // no profile, and laid out by the rule of disc.ctl's order
  RipAndRebuild();
  EXPECT_NE(said.find("no file table found in GAME.EXE: no 8-byte entry in it names a file of "
                      "the image by its sector, length and check byte"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("no file table for GAMEEXE"), std::string::npos) << said;
  const RawDisc original(ReadBytes("orig/disc.bin"));
  ExpectSameVolume(original, RawDisc(ReadBytes("rip/disc.bin")));
  EXPECT_EQ(FileLines("rip/filelist.txt").size(), 7u);
}

// A .iso holds no Form 2 sector: a list without the stream would build another disc, so the rip
// is refused naming it, and nothing is left. (A .iso without streams rips whole: see
// ripcd_losses_test.cpp.)
TEST_F(RipRoundTrip, AnIsoThatCannotHoldItsStreamIsRefusedNamingIt) {
  BuildOriginal("SLUS_007.47", true);
  const auto raw = ReadBytes("orig/disc.bin");
  std::vector<uint8_t> iso;
  for (size_t at = 0; at + 2352 <= raw.size(); at += 2352)
    iso.insert(iso.end(), &raw[at + 24], &raw[at + 24 + 2048]);
  std::ofstream("orig/disc.iso", std::ios::binary)
      .write(reinterpret_cast<const char*>(iso.data()), std::streamsize(iso.size()));
  ASSERT_EQ(Rip("orig/disc.iso", "rip", said), 1) << said;
  EXPECT_NE(said.find("none of the Form 2 sectors of its 1 stream(s) \\ALPHA\\A2.STR: a rebuild "
                      "would lack them"),
            std::string::npos)
      << said;
  EXPECT_FALSE(dir.Exists("rip"));
}

} // namespace
} // namespace vellisk::testing
