// A dump's sub-channel file beside its cue sheet, carried through rip and rebuild: the rip holds it
// as disc.sbi (or disc.lsd) byte for byte and says so, the rebuild says it lies beside disc.cue, and
// when a file before a protected sector grew, the rebuild names the sector that now holds other
// data.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/game_build.h"

#include <gtest/gtest.h>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

uint8_t Bcd(uint32_t value) { return uint8_t(value / 10 << 4 | value % 10); }

void PutTime(std::vector<uint8_t>& bytes, uint32_t sector) {
  const uint32_t at = sector + 150;
  bytes.push_back(Bcd(at / 4500));
  bytes.push_back(Bcd(at / 75 % 60));
  bytes.push_back(Bcd(at % 75));
}

// The sectors' entries: .sbi with a full Q channel of type 1, .lsd with 12 bytes of Q each.
std::vector<uint8_t> SubchannelFile(bool sbi, const std::vector<uint32_t>& sectors) {
  std::vector<uint8_t> bytes;
  if (sbi) bytes = {'S', 'B', 'I', 0};
  for (const uint32_t sector : sectors) {
    PutTime(bytes, sector);
    if (sbi) bytes.push_back(1);
    for (int i = 0; i < (sbi ? 10 : 12); ++i) bytes.push_back(uint8_t(0x41 + i + sector));
  }
  return bytes;
}

TEST(SubchannelRoundTrip, TheFileGoesIntoTheRipAndTheRebuildNamesTheSectorsThatMoved) {
  for (const bool sbi : {true, false}) {
    const std::string extension = sbi ? ".sbi" : ".lsd";
    SCOPED_TRACE(extension);
    TempFolder dir;
    dir.Write("game\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
    dir.Write("game\\disc\\GAME.EXE", std::vector<uint8_t>(9000, 0x33));
    dir.Write("game\\disc\\A.DAT", std::vector<uint8_t>(5000, 0x44));
    dir.Write("game\\disc\\B.DAT", std::vector<uint8_t>(7000, 0x55));
    dir.Write("game\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
    ASSERT_EQ(BuildGame(dir.path() / "game", dir.AppPath() + "\\game", 0), "");
    // The protected sectors: the first of the file that lies first (which grows, and keeps its
    // first sector) and the first of the one that lies last (which moves).
    const RawDisc disc(ReadBytes("game/disc.bin"));
    std::vector<const DiscEntry*> files;
    for (const char* path : {"/SYSTEM.CNF", "/GAME.EXE", "/A.DAT", "/B.DAT"}) {
      files.push_back(disc.Find(path));
      ASSERT_NE(files.back(), nullptr) << path;
    }
    std::sort(files.begin(), files.end(),
              [](const DiscEntry* a, const DiscEntry* b) { return a->start < b->start; });
    const DiscEntry& first = *files.front();
    const DiscEntry& last = *files.back();
    const std::vector<uint8_t> subchannel = SubchannelFile(sbi, {first.start, last.start});
    dir.Write("game\\disc" + extension, subchannel);

    std::string said;
    ASSERT_EQ(Rip("game/disc.cue", "rip", said), 0) << said;
    EXPECT_NE(said.find("ripcd: sub-channel: game/disc" + extension + " gives 2 sectors"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("ripcd:   sector " + std::to_string(last.start)), std::string::npos)
        << said;
    EXPECT_TRUE(dir.Read("rip\\disc" + extension) == subchannel);

    ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
    std::string log = ReadText("rip/disc.log");
    EXPECT_NE(log.find("stripiso: .\\disc" + extension +
                       " beside .\\disc.cue gives the "
                       "sub-channel of 2 sectors"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("stripiso: every sector it names holds the original's data"),
              std::string::npos)
        << log;

    // The first file three sectors longer: the last file's first sector now holds other data.
    std::vector<uint8_t> longer = dir.Read("rip\\disc" + first.path);
    longer.resize(longer.size() + 3 * 2048, 0x66);
    dir.Write("rip\\disc" + first.path, longer);
    ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
    log = ReadText("rip/disc.log");
    EXPECT_NE(log.find("stripiso: warning: 1 of the sectors that .\\disc" + extension +
                       " names hold other data than the original's"),
              std::string::npos)
        << log;
    std::string backslashed = last.path;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_NE(log.find("stripiso:   sector " + std::to_string(last.start) + " ("),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" held " + backslashed + "'s data and now holds other data"),
              std::string::npos)
        << log;
  }
}

// A sub-channel file that no emulator could read is refused before anything is written.
TEST(SubchannelRoundTrip, ABrokenFileIsRefusedByName) {
  TempFolder dir;
  dir.Write("game\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("game\\disc\\GAME.EXE", std::vector<uint8_t>(9000, 0x33));
  dir.Write("game\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  ASSERT_EQ(BuildGame(dir.path() / "game", dir.AppPath() + "\\game", 0), "");
  std::vector<uint8_t> cut = SubchannelFile(true, {30});
  cut.pop_back();
  dir.Write("game\\disc.SBI", cut);
  std::string said;
  EXPECT_EQ(Rip("game/disc.cue", "rip", said), 1);
  // Named as found: "disc.SBI" on a file system that tells cases apart, "disc.sbi" on Windows.
  EXPECT_NE(said.find("ripcd: game/disc."), std::string::npos) << said;
  EXPECT_NE(said.find(": it is cut short after 0 sectors"), std::string::npos) << said;
  EXPECT_FALSE(dir.Exists("rip\\filelist.txt"));
}

} // namespace
} // namespace vellisk::testing
