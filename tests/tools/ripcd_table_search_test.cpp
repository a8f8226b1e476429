// A game that no profile knows: its boot executable SLES_123.45 keeps a table of 40 entries at
// 0x3010, which the original list describes with a TABLE line. ripcd must find it by its entries
// alone, write it back as a TABLE line with the FILE and ENTRY lines in its order, and the rebuilt
// table must agree entry by entry with the rebuilt image, also when a file grew; two runs that
// could be the table are told apart or refused, and no table is guessed.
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

constexpr size_t kOffset = 0x3010;
constexpr size_t kSlots = 40;
constexpr size_t kCopyOffset = 0x8000; // where a second run is put

// Slot 1 and slot 7 name no file of the image (lengths no file has), slot 4 is unused.
std::string OriginalList(const char* rule) {
  return std::string("HOL SLES12345\r\n"
                     "TABLE 0x3010 40 ") +
         rule +
         "\r\n"
         "SADR 22\r\n"
         "DIR 7 .\\disc\r\n"
         "DIR 4 .\\disc\\ALPHA\r\n"
         "DIR 4 .\\disc\\MID\r\n"
         "DIR 3 .\\disc\\ZETA\r\n"
         "FILE .\\disc\\ZETA\\Z1.BIN\r\n"
         "ENTRY 123456 7000 0x42\r\n"
         "DIR 96 ; three free sectors\r\n"
         "FILE .\\disc\\MID\\M2.DAT\r\n"
         "FILE .\\disc\\ALPHA\\A2.STR\r\n"
         "ENTRY 0 0 0\r\n"
         "FILE .\\disc\\MID\\M1.DAT\r\n"
         "DIR 64\r\n"
         "FILE .\\disc\\ALPHA\\A1.BIN\r\n"
         "ENTRY 99 5 0x07\r\n"
         "EXE .\\disc\\SLES_123.45\r\n";
}

std::vector<uint8_t> Slots(const std::vector<uint8_t>& executable, size_t offset, size_t count) {
  return std::vector<uint8_t>(executable.begin() + std::ptrdiff_t(offset),
                              executable.begin() + std::ptrdiff_t(offset + count * 8));
}

std::vector<uint8_t> TableOf(const RawDisc& disc, size_t count = kSlots) {
  const DiscEntry* entry = disc.Find("/SLES_123.45");
  return entry ? Slots(disc.ReadFile(*entry), kOffset, count) : std::vector<uint8_t>();
}

// The FILE and ENTRY lines of a list, in their order: "/ZETA/Z1.BIN", or "ENTRY 0 0 0".
std::vector<std::string> SlotLines(const std::string& listPath) {
  std::vector<std::string> slots;
  std::istringstream lines(ReadText(listPath));
  for (std::string line; std::getline(lines, line);) {
    line.erase(std::min(line.find(" ;"), line.find_last_not_of("\r ") + 1));
    if (line.rfind("ENTRY ", 0) == 0) slots.push_back(line);
    if (line.rfind("FILE ", 0) != 0) continue;
    std::string path = line.substr(5 + std::string(".\\disc").size());
    std::replace(path.begin(), path.end(), '\\', '/');
    slots.push_back(path);
  }
  return slots;
}

uint8_t XorEvery512(const std::vector<uint8_t>& bytes) {
  uint8_t check = 0;
  for (size_t i = 0; i < bytes.size(); i += 512) check ^= bytes[i];
  return check;
}

class TableSearch : public ::testing::Test {
protected:
  void BuildOriginal(const char* rule) {
    rule_ = rule;
    dir.Write("orig\\disc\\SYSTEM.CNF", std::string("BOOT = cdrom:\\SLES_123.45;1\r\nTCB = 4\r\n"));
    dir.Write("orig\\disc\\SLES_123.45", Pattern(200000, 1));
    dir.Write("orig\\disc\\ZETA\\Z1.BIN", Pattern(5000, 2));
    dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(3000, 3));
    dir.Write("orig\\disc\\ALPHA\\A2.STR", MakeStream(10, 4));
    dir.Write("orig\\disc\\MID\\M1.DAT", std::vector<uint8_t>());
    dir.Write("orig\\disc\\MID\\M2.DAT", Pattern(70001, 5));
    dir.Write("orig\\LICENSE\\LICENSEE.DAT", Pattern(12 * 2336, 6));
    dir.Write("orig\\filelist.txt", OriginalList(rule));
    Build("orig");
  }

  void Build(const char* folder) {
    ASSERT_EQ(BuildGame(dir.path() / folder, dir.AppPath() + "\\" + folder, 2), "");
  }

  // Z1.BIN of the rip, 5000 -> 11144 bytes: 3 -> 6 sectors, and what follows it moves by three.
  void GrowTheFirstFile() {
    std::ofstream(dir.path() / "rip" / "disc" / "ZETA" / "Z1.BIN", std::ios::binary | std::ios::app)
        << std::string(3 * 2048, 'x');
  }

  // orig/patched.bin: orig/disc.bin with `count` bytes of the table from `at` on changed by
  // exclusive-or with `change`, in the image itself (a rebuild would write the table anew).
  void PatchTableInImage(size_t at, size_t count, uint8_t change) {
    std::vector<uint8_t> image = ReadBytes("orig/disc.bin");
    const uint32_t exe = RawDisc(image).Find("/SLES_123.45")->start;
    for (size_t byte = kOffset + at; byte < kOffset + at + count; ++byte)
      image[size_t(exe + byte / 2048) * 2352 + 24 + byte % 2048] ^= change;
    std::ofstream("orig/patched.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  }

  // A second run: the first `count` slots of the table again, further on in the executable.
  void CopyTable(size_t count) {
    std::vector<uint8_t> exe = dir.Read("orig\\disc\\SLES_123.45");
    std::copy_n(exe.begin() + kOffset, count * 8, exe.begin() + kCopyOffset);
    dir.Write("orig\\disc\\SLES_123.45", exe);
    Build("orig");
  }

  // Every slot the rebuilt list fills names what the rebuilt image holds: a FILE line's file by
  // its length, sector and check byte, an ENTRY line by the values it keeps; the rest of the
  // table is as the original had it.
  void ExpectTableAgreesWithTheImage(const RawDisc& original, const RawDisc& rebuilt) {
    const std::vector<uint8_t> before = TableOf(original), after = TableOf(rebuilt);
    const std::vector<std::string> slots = SlotLines("rip/filelist.txt");
    ASSERT_EQ(slots.size(), 7u);
    for (size_t i = 0; i < slots.size(); ++i) {
      SCOPED_TRACE(slots[i]);
      const uint8_t* entry = &after[8 * i];
      if (slots[i].rfind("ENTRY", 0) == 0) {
        EXPECT_TRUE(std::equal(entry, entry + 8, &before[8 * i]));
        continue;
      }
      const DiscEntry* file = rebuilt.Find(slots[i]);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(Little32(entry), file->size);
      EXPECT_EQ(Little32(entry + 4) & 0xFFFFFF, file->size ? file->start : 0);
      const bool stream = slots[i].find(".STR") != std::string::npos;
      const uint8_t check = rule_ == std::string("ZERO") ? 0
                            : stream                     ? 0xFF
                                                         : XorEvery512(rebuilt.ReadFile(*file));
      EXPECT_EQ(entry[7], check);
    }
    EXPECT_TRUE(std::equal(after.begin() + 7 * 8, after.end(), before.begin() + 7 * 8));
  }

  TempFolder dir;
  std::string said;
  const char* rule_ = "XOR";
};

TEST_F(TableSearch, ATableNoProfileKnowsIsFoundAndKeepsEveryEntryThroughTheRebuild) {
  for (const char* rule : {"XOR", "ZERO"}) {
    SCOPED_TRACE(rule);
    fs::remove_all(dir.path() / "orig");
    fs::remove_all(dir.path() / "rip");
    BuildOriginal(rule);
    ASSERT_EQ(Rip("orig/disc.cue", "rip", said), 0) << said;
    EXPECT_NE(said.find(std::string("file table found in SLES_123.45: the run at 0x3010 (7 "
                                    "entries, 4 naming files, check byte ") +
                        rule + ")"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("entry 2 names no file: kept as ENTRY 123456 7000 0x42"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("no table of the game's files is known"), std::string::npos) << said;
    const std::string list = ReadText("rip/filelist.txt");
    EXPECT_NE(list.find("HOL SLES12345\r\nTABLE 0x3010 7 " + std::string(rule) + "\r\n"),
              std::string::npos)
        << list;
    EXPECT_EQ(SlotLines("rip/filelist.txt"),
              (std::vector<std::string>{"/ZETA/Z1.BIN", "ENTRY 123456 7000 0x42", "/MID/M2.DAT",
                                        "/ALPHA/A2.STR", "/MID/M1.DAT", "ENTRY 0 0 0x0",
                                        "/ALPHA/A1.BIN"}));
    Build("rip");
    const RawDisc original(ReadBytes("orig/disc.bin"));
    RawDisc rebuilt(ReadBytes("rip/disc.bin"));
    ExpectSameVolume(original, rebuilt);
    EXPECT_EQ(TableOf(rebuilt), TableOf(original));

    GrowTheFirstFile();
    Build("rip");
    rebuilt = RawDisc(ReadBytes("rip/disc.bin"));
    EXPECT_EQ(rebuilt.Find("/MID/M2.DAT")->start, original.Find("/MID/M2.DAT")->start + 3);
    ExpectTableAgreesWithTheImage(original, rebuilt);
  }
}

TEST_F(TableSearch, AnEntryWhoseCheckByteIsNotTheRulesIsNamedAndGetsTheRulesOnTheRebuild) {
  BuildOriginal("XOR");
  PatchTableInImage(2 * 8 + 7, 1, 0x5A); // the check byte of slot 3 (M2.DAT)
  ASSERT_EQ(Rip("orig/patched.bin", "rip", said), 0) << said;
  const RawDisc original(ReadBytes("orig/disc.bin"));
  EXPECT_NE(said.find("file table found in SLES_123.45: the run at 0x3010 (7 entries, 3 naming "
                      "files, check byte XOR)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("1 of its entries name a file by sector and length with a check byte that "
                      "the rule does not give it; the rebuilt table carries the rule's"),
            std::string::npos)
      << said;
  Build("rip");
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  ExpectTableAgreesWithTheImage(original, rebuilt);
}

TEST_F(TableSearch, ARunOfTooFewFilesIsNoTable) {
  BuildOriginal("XOR");
  PatchTableInImage(3 * 8, 4 * 8, 0xA5); // slots 4 to 7: only Z1.BIN and M2.DAT are left
  ASSERT_EQ(Rip("orig/patched.bin", "rip", said), 0) << said;
  EXPECT_NE(said.find("no file table found in SLES_123.45: the longest is the run at 0x3010 (3 "
                      "entries, 2 naming files, check byte XOR), and a table names at least 3 "
                      "files, more than the entries among them that name none"),
            std::string::npos)
      << said;
  EXPECT_EQ(ReadText("rip/filelist.txt").find("\r\nTABLE "), std::string::npos);
  EXPECT_NE(said.find("no table of the game's files is known"), std::string::npos) << said;
}

TEST_F(TableSearch, OfTwoRunsTheOneNamingMoreFilesIsTakenAndTheOtherIsNamed) {
  BuildOriginal("XOR");
  CopyTable(4); // Z1, the stray, M2, A2: three files
  ASSERT_EQ(Rip("orig/disc.cue", "rip", said), 0) << said;
  EXPECT_NE(said.find("file table found in SLES_123.45: the run at 0x3010 (7 entries, 4 naming "
                      "files, check byte XOR)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("took it over the run at 0x8000 (4 entries, 3 naming files, check byte "
                      "XOR), which names fewer files and is left as it was"),
            std::string::npos)
      << said;
  GrowTheFirstFile();
  Build("rip");
  const RawDisc original(ReadBytes("orig/disc.bin"));
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  ExpectTableAgreesWithTheImage(original, rebuilt);
  const DiscEntry* exe = rebuilt.Find("/SLES_123.45");
  EXPECT_EQ(Slots(rebuilt.ReadFile(*exe), kCopyOffset, 4),
            Slots(original.ReadFile(*original.Find("/SLES_123.45")), kOffset, 4));
}

TEST_F(TableSearch, TwoRunsThatNameAsManyFilesAreNotGuessedBetween) {
  BuildOriginal("XOR");
  CopyTable(8);
  ASSERT_EQ(Rip("orig/disc.cue", "rip", said), 0) << said;
  EXPECT_NE(said.find("no file table found in SLES_123.45: the run at 0x3010 (7 entries, 4 naming "
                      "files, check byte XOR) and the run at 0x8000 (7 entries, 4 naming files, "
                      "check byte XOR) name as many files, so either could be the table; none is "
                      "taken (a TABLE line after HOL names the one the game reads)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("no file table for SLES12345: FILE lines in sector order"),
            std::string::npos);
  // Beside the command: what a grown file does to a game whose table no line describes.
  EXPECT_NE(said.find("ripcd: no table of the game's files is known, so the rebuild writes none: "
                      "a file made longer moves every file after it, where the game may still "
                      "look for them at their old sectors\nripcd: rebuild with:\n"),
            std::string::npos)
      << said;
  const std::string list = ReadText("rip/filelist.txt");
  EXPECT_EQ(list.find("\r\nTABLE "), std::string::npos) << list;
  EXPECT_NE(list.find("\r\n; EXE .\\disc\\SLES_123.45\r\n"), std::string::npos) << list;
  Build("rip"); // no table to write, nothing to say: the EXE line is a comment
  const RawDisc original(ReadBytes("orig/disc.bin"));
  ExpectSameVolume(original, RawDisc(ReadBytes("rip/disc.bin")));

  // Grown, the files move and the executable stays as it was: neither run is rewritten.
  GrowTheFirstFile();
  Build("rip");
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  EXPECT_EQ(rebuilt.Find("/MID/M2.DAT")->start, original.Find("/MID/M2.DAT")->start + 3);
  EXPECT_EQ(rebuilt.ReadFile(*rebuilt.Find("/SLES_123.45")),
            original.ReadFile(*original.Find("/SLES_123.45")));
}

} // namespace
} // namespace vellisk::testing
