// Images that another mastering tool made, ripped and rebuilt: the rebuild of an unchanged rip is
// the original track in every sector (its identifiers, dates, hidden records, data in sectors that
// nothing names, streams recorded as sectors x 2048 or as their bytes, a Form 2 sector without
// EDC and sectors whose EDC is wrong, a Form 1 file named as a stream and a stream named as data),
// and a rip of the rebuilt image is the same rip. A file grown by a few sectors changes only itself, what lies
// after it, the records and the table.
#include "discrules/list_arithmetic.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/foreign_image.h"
#include "tests/tools/game_build.h"
#include "tools/cdxa/sector_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

constexpr size_t kTableOffset = 0x2822C; // SLPS01513: 49 entries of 8 bytes
constexpr uint32_t kTrack = 405;

// 2336-byte XA audio sectors, every one Form 2; sector 5 carries no EDC.
std::vector<uint8_t> XaAudio(uint32_t sectors) {
  std::vector<uint8_t> bytes = Pattern(size_t(sectors) * 2336, 41);
  for (uint32_t i = 0; i < sectors; ++i) {
    uint8_t* sector = bytes.data() + size_t(i) * 2336;
    const uint8_t head[4] = {1, 1, uint8_t(i + 1 == sectors ? 0xE4 : 0x64), 0x05};
    std::memcpy(sector, head, 4);
    std::memcpy(sector + 4, head, 4);
    std::memset(sector + 2332, i == 5 ? 0 : 1, 4);
  }
  return bytes;
}

struct Game {
  ForeignImage image;
  // Files the table names, in its order, and one slot that names nothing after the second.
  std::vector<std::string> tableOrder;
};

Game ForeignGame(bool table, bool streamsAsSectorsOf2048) {
  Game game;
  ForeignImage& image = game.image;
  image.folders = {"DATA", "MOVIE"};
  image.trackSectors = kTrack;
  // SLPS01513 has a profile whose table lies at kTableOffset; SLPS99999 none, nor a table.
  const std::string boot = table ? "SLPS_015.13" : "SLPS_999.99";
  const std::string cnf = "BOOT = cdrom:\\" + boot + ";1\r\nTCB = 4\r\n";
  image.files.push_back(
      ForeignFileAt("SYSTEM.CNF", std::vector<uint8_t>(cnf.begin(), cnf.end()), 25));
  image.files.push_back(ForeignFileAt(boot, Pattern(170000, 1), 30));
  ForeignFile movie = ForeignFileAt("MOVIE\\INTRO.MOV", MakeStream(20, 9), 114);
  movie.stream = true;
  movie.xaAttributes = 0x3D55;
  movie.fileNumber = 1;
  image.files.push_back(movie);
  image.gaps.push_back({137, 3, 51});
  ForeignFile level2 = ForeignFileAt("DATA\\LEVEL2.DAT", Pattern(5000, 2), 140);
  level2.version = 2;
  image.files.push_back(level2);
  // 73 sectors recorded as 73 x 2048 bytes, or 64 recorded as 64 x 2336 (as buildcd records
  // them): both take the sectors 143 to 215.
  ForeignFile voice =
      ForeignFileAt("DATA\\VOICE.BIN", XaAudio(streamsAsSectorsOf2048 ? 73 : 64), 143);
  voice.stream = true;
  voice.xaAttributes = 0x1555;
  voice.fileNumber = 1;
  voice.recordedSize = streamsAsSectorsOf2048 ? 73 * 2048 : 0;
  voice.wrongEdc = {9};
  image.files.push_back(voice);
  ForeignFile level1 = ForeignFileAt("DATA\\LEVEL1.DAT", Pattern(30000, 3), 216);
  level1.flags = 0x01; // hidden
  image.files.push_back(level1);
  ForeignFile bad = ForeignFileAt("BAD.DAT", Pattern(9000, 4), 233);
  bad.wrongEdc = {1};
  image.files.push_back(bad);
  // Form 1 data named as a stream, its record marked Form 2 by a tool that goes by the name.
  ForeignFile credits = ForeignFileAt("MOVIE\\CREDITS.STR", Pattern(30000, 5), 238);
  credits.xaAttributes = 0x1555;
  image.files.push_back(credits);
  image.gaps.push_back({400, 2, 52});
  if (table)
    game.tableOrder = {"MOVIE\\INTRO.MOV",  "DATA\\LEVEL2.DAT", "",
                       "DATA\\VOICE.BIN",   "DATA\\LEVEL1.DAT", "BAD.DAT",
                       "MOVIE\\CREDITS.STR"};
  // The table as the game's own tools wrote it: a stream's entry counts its 2336-byte sectors.
  ForeignFile& exe = image.files[1];
  std::fill(exe.bytes.begin() + kTableOffset, exe.bytes.begin() + kTableOffset + 49 * 8, 0);
  for (size_t i = 0; i < game.tableOrder.size(); ++i) {
    discrules::TableEntry entry{4000, 9000, 0x21};
    for (const ForeignFile& file : image.files) {
      if (file.path != game.tableOrder[i]) continue;
      const bool streamName = discrules::IsTableStreamName(file.path);
      entry = discrules::EntryOf(
          int32_t(file.bytes.size()), int32_t(file.sector),
          streamName ? discrules::kStreamCheckByte
                     : discrules::CheckByteOf(file.bytes.data(), file.bytes.size()));
    }
    discrules::PutEntry(exe.bytes.data() + kTableOffset + 8 * i, entry);
  }
  return game;
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The rip's DATA\LEVEL2.DAT made three sectors longer.
void GrowLevel2(const fs::path& rip) {
  const fs::path level2 = rip / "disc" / "DATA" / "LEVEL2.DAT";
  std::vector<uint8_t> bytes = ReadBytes(level2.string());
  const std::vector<uint8_t> more = Pattern(3 * 2048, 9);
  bytes.insert(bytes.end(), more.begin(), more.end());
  Save(level2.string(), bytes);
}

std::vector<uint32_t> SectorsThatDiffer(const std::vector<uint8_t>& a,
                                        const std::vector<uint8_t>& b) {
  std::vector<uint32_t> differ;
  const size_t sectors = std::max(a.size(), b.size()) / 2352;
  for (size_t s = 0; s < sectors; ++s) {
    const size_t at = s * 2352;
    if (at + 2352 > a.size() || at + 2352 > b.size() ||
        std::memcmp(a.data() + at, b.data() + at, 2352) != 0)
      differ.push_back(uint32_t(s));
  }
  return differ;
}

// Every file of the folder, by its path below it, with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path().string());
  return files;
}

struct Case {
  const char* what;
  bool table;
  bool streamsAsSectorsOf2048;
};

class ForeignRip : public ::testing::TestWithParam<Case> {
protected:
  void RipAndRebuild(const Game& game) {
    original = game.image.Build();
    Save("orig.bin", original);
    ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
    ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  }

  TempFolder dir;
  std::string said;
  std::vector<uint8_t> original;
};

TEST_P(ForeignRip, AnUnchangedRipRebuildsEverySectorAndItsRipIsTheSameRip) {
  const Game game = ForeignGame(GetParam().table, GetParam().streamsAsSectorsOf2048);
  // Every implementation of the sector codes judges and builds the same sectors.
  const std::vector<std::string> paths = cdxa::AvailableCodePaths();
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(cdxa::UseCodePath(path));
    fs::remove_all(dir.path() / "rip");
    RipAndRebuild(game);
    EXPECT_EQ(SectorsThatDiffer(original, ReadBytes("rip/disc.bin")), std::vector<uint32_t>());
  }
  cdxa::UseCodePath(paths.back());
  EXPECT_NE(said.find("5 sectors that nothing names and 2 sectors whose codes or sub-headers"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("every file and directory keeps its sector"), std::string::npos) << said;
  const std::vector<uint8_t> rebuilt = ReadBytes("rip/disc.bin");
  EXPECT_EQ(rebuilt.size(), original.size());
  EXPECT_EQ(SectorsThatDiffer(original, rebuilt), std::vector<uint32_t>());
  // Sub-headers, not names or records, decide what is a stream: the Form 1 data file named .STR
  // is ripped as its bytes, the XA audio named .BIN as its sectors.
  EXPECT_EQ(fs::file_size(dir.path() / "rip" / "disc" / "MOVIE" / "CREDITS.STR"), 30000u);
  // A stream's file holds every sector of it, whatever its record's length divides by.
  EXPECT_EQ(fs::file_size(dir.path() / "rip" / "disc" / "DATA" / "VOICE.BIN"),
            (GetParam().streamsAsSectorsOf2048 ? 73u : 64u) * 2336);

  std::string again;
  ASSERT_EQ(Rip("rip/disc.bin", "rerip", again), 0) << again;
  const auto first = FolderFiles(dir.path() / "rip");
  const auto second = FolderFiles(dir.path() / "rerip");
  EXPECT_GE(first.size(), second.size()); // the rip also holds what the build made
  EXPECT_TRUE(second.count("keep.txt") && second.count("filelist.txt"));
  for (const auto& [path, bytes] : second) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(first.count(path));
    if (path == "original.txt") continue; // it names the image each was ripped from
    EXPECT_TRUE(first.at(path) == bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ForeignRip,
                         ::testing::Values(Case{"table", true, true}, Case{"notable", false, true},
                                           Case{"streamsof2336", true, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.what);
                         });

TEST(ForeignRipGrown, AFileGrownBySectorsChangesOnlyItselfWhatFollowsTheRecordsAndTheTable) {
  TempFolder dir;
  const Game game = ForeignGame(true, true);
  const std::vector<uint8_t> original = game.image.Build();
  Save("orig.bin", original);
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  // LEVEL2.DAT lies before the stream, whose table slot is an ENTRY line that follows it.
  GrowLevel2(dir.path() / "rip");
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  const std::vector<uint8_t> rebuilt = ReadBytes("rip/disc.bin");
  const RawDisc before(original), after(rebuilt);

  // Before the grown file: the same sectors but for the descriptor (its volume size), the
  // directories (the records that name moved files) and the executable (its table).
  const uint32_t level2 = before.Find("/DATA/LEVEL2.DAT")->start;
  const DiscEntry* exe = before.Find("/SLPS_015.13");
  for (uint32_t s :
       SectorsThatDiffer(std::vector<uint8_t>(original.begin(), original.begin() + level2 * 2352),
                         std::vector<uint8_t>(rebuilt.begin(), rebuilt.begin() + level2 * 2352))) {
    const bool expected = s == 16 || (s >= 22 && s <= 24) ||
                          (s >= exe->start && s < exe->start + (exe->size + 2047) / 2048);
    EXPECT_TRUE(expected) << "sector " << s;
  }
  EXPECT_EQ(after.Find("/DATA/LEVEL2.DAT")->size, 5000u + 3 * 2048);
  // What follows it moved by its three sectors and holds what it held; the records keep their
  // fields (the hidden flag of LEVEL1.DAT, the stream's 73 x 2048).
  for (const char* path : {"/DATA/LEVEL1.DAT", "/BAD.DAT", "/MOVIE/CREDITS.STR"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(after.Find(path)->start, before.Find(path)->start + 3);
    EXPECT_EQ(after.ReadFile(*after.Find(path)), before.ReadFile(*before.Find(path)));
  }
  const DiscEntry* voice = after.Find("/DATA/VOICE.BIN");
  EXPECT_EQ(voice->start, before.Find("/DATA/VOICE.BIN")->start + 3);
  EXPECT_EQ(voice->size, 73u * 2048);
  // Its sectors hold what they held; the one whose EDC was spoilt gets the build's, having moved.
  const auto withoutEdc = [](std::vector<uint8_t> stream) {
    for (size_t at = 2332; at < stream.size(); at += 2336) std::fill_n(stream.begin() + at, 4, 0);
    return stream;
  };
  EXPECT_EQ(withoutEdc(after.ReadStream(voice->start, 73)),
            withoutEdc(before.ReadStream(voice->start - 3, 73)));
  EXPECT_EQ(after.Find("/DATA/LEVEL1.DAT")->flags & 0x01, 0x01);
  // The kept sector of BAD.DAT (its EDC spoilt) stays with what it held: the free sectors that
  // now lie where it stood are empty ones.
  const uint32_t badSector = before.Find("/BAD.DAT")->start + 1;
  EXPECT_EQ(after.Sector(badSector)[18], 0x20) << "sector " << badSector;
  // The table follows: slot 2 gives the grown length, the stream's slot 4 and those after it
  // their new sectors; the slot that names no file keeps its values.
  const auto table = [&](const RawDisc& disc, size_t slot) {
    const auto executable = disc.ReadFile(*disc.Find("/SLPS_015.13"));
    return discrules::GetEntry(executable.data() + kTableOffset + 8 * slot);
  };
  EXPECT_EQ(table(after, 1).length, 5000u + 3 * 2048);
  for (size_t slot : {3, 4, 5, 6}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(table(after, slot).sector, table(before, slot).sector + 3);
    EXPECT_EQ(table(after, slot).length, table(before, slot).length);
  }
  EXPECT_EQ(table(after, 2).length, 4000u);
  EXPECT_EQ(table(after, 2).sector, 9000u);
}

// A known game whose table was never written (its place holds zeros): ripcd lists every file in
// sector order, and the table that the rebuild writes names each where the image puts it, after a
// file before the stream (recorded as sectors x 2048) grew; the boot file's own entry carries the
// check byte of the boot file as written, table and all (the table covers bytes at multiples of
// 512, so the check byte of the boot file before it was written is another).
TEST(ForeignRipGrown, ATableThatNamedNoFileNamesEveryFileWhereTheImagePutsIt) {
  // SAMPLE103097's profile: the sector of slot 3 lies at a multiple of 512.
  constexpr size_t kTable = 0x7DDE4, kEntries = 555;
  TempFolder dir;
  ForeignImage image;
  image.folders = {"DATA"};
  image.trackSectors = 560;
  const std::string cnf = "BOOT = cdrom:\\SAMPLE10.3097;1\r\n";
  image.files.push_back(
      ForeignFileAt("SYSTEM.CNF", std::vector<uint8_t>(cnf.begin(), cnf.end()), 25));
  std::vector<uint8_t> boot = Pattern(600000, 1);
  std::fill_n(boot.begin() + kTable, kEntries * 8, 0);
  image.files.push_back(ForeignFileAt("SAMPLE10.3097", boot, 30));
  image.files.push_back(ForeignFileAt("DATA\\LEVEL2.DAT", Pattern(5000, 2), 330));
  ForeignFile voice = ForeignFileAt("DATA\\VOICE.BIN", XaAudio(45), 340);
  voice.stream = true;
  voice.xaAttributes = 0x1555;
  voice.fileNumber = 1;
  voice.recordedSize = 45 * 2048;
  image.files.push_back(voice);
  image.files.push_back(ForeignFileAt("DATA\\VOICE.VB", Pattern(20000, 3), 385));
  image.files.push_back(ForeignFileAt("DATA\\PICTURE.BSS", Pattern(9000, 4), 400));
  image.files.push_back(ForeignFileAt("LAST.DAT", Pattern(3000, 5), 500));
  Save("orig.bin", image.Build());
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  EXPECT_NE(said.find("every file and directory keeps its sector"), std::string::npos) << said;
  const fs::path grown = dir.path() / "rip" / "disc" / "DATA" / "LEVEL2.DAT";
  std::vector<uint8_t> bytes = ReadBytes(grown.string());
  const std::vector<uint8_t> more = Pattern(3 * 2048 + 100, 9);
  bytes.insert(bytes.end(), more.begin(), more.end());
  Save(grown.string(), bytes);
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");

  const RawDisc after(ReadBytes("rip/disc.bin"));
  std::vector<DiscEntry> files;
  for (const DiscEntry& entry : after.List())
    if (!entry.isDirectory && entry.size > 0) files.push_back(entry);
  std::sort(files.begin(), files.end(),
            [](const DiscEntry& a, const DiscEntry& b) { return a.start < b.start; });
  ASSERT_EQ(files.size(), image.files.size());
  EXPECT_EQ(after.Find("/DATA/VOICE.VB")->start, 388u); // the stream's 45 sectors, not 52
  const std::vector<uint8_t> executable = after.ReadFile(*after.Find("/SAMPLE10.3097"));
  EXPECT_EQ(executable, ReadBytes((dir.path() / "rip" / "disc" / "SAMPLE10.3097").string()));
  for (size_t slot = 0; slot < kEntries; ++slot) {
    const discrules::TableEntry entry = discrules::GetEntry(executable.data() + kTable + 8 * slot);
    if (slot >= files.size()) {
      ASSERT_EQ(entry.length, 0u) << "slot " << slot;
      continue;
    }
    const DiscEntry& file = files[slot];
    SCOPED_TRACE(file.path);
    EXPECT_EQ(entry.sector, file.start);
    EXPECT_EQ(entry.length, file.size);
    // The check byte of what the game reads: the tree's file, which the image holds.
    const std::vector<uint8_t> held = ReadBytes((dir.path() / "rip" / "disc").string() + file.path);
    EXPECT_EQ(entry.check, discrules::IsTableStreamName(file.path)
                               ? discrules::kStreamCheckByte
                               : discrules::CheckByteOf(held.data(), held.size()));
  }
}

// What other mastering tools do with a volume, each on the game above: an unchanged rip rebuilds
// every sector, and after a file before the stream grew, every table slot that names a file
// gives the sector where the rebuilt image has it.
struct Freedom {
  const char* what;
  std::function<void(ForeignImage&)> change;
};

// 34 entries of the root in one sector and 70 of DATA in two: tighter than a DIR line's 64
// bytes an entry, so the list's DIR lines give the sectors the image has.
void CrowdedDirectories(ForeignImage& image) {
  for (ForeignFile& file : image.files)
    if (file.path == "SYSTEM.CNF") file.sector = 26; // past the two sectors of DATA
  uint32_t sector = 260;
  const auto add = [&](const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof(name), "%c%02d.B", folder.empty() ? 'R' : 'D', i);
      image.files.push_back(ForeignFileAt(folder.empty() ? name : folder + "\\" + name,
                                          Pattern(700, unsigned(i)), sector++));
    }
  };
  add("", 29);
  add("DATA", 67);
}

// A stream of three sectors recorded as its bytes (7008, two blocks short of four) at `sector`.
ForeignFile StreamOfItsBytes(const std::string& path, uint32_t sector) {
  ForeignFile stream = ForeignFileAt(path, MakeStream(3, 31), sector);
  stream.stream = true;
  stream.xaAttributes = 0x3D55;
  stream.fileNumber = 1;
  return stream;
}

// One Form 1 sector of a stream's video (file 1, channel 1, its last) whose record says Form 1.
ForeignFile OneVideoSector(const std::string& path, uint32_t sector) {
  ForeignFile video = ForeignFileAt(path, Pattern(2336, 13), sector);
  const uint8_t head[4] = {1, 1, 0xC8, 0};
  std::memcpy(video.bytes.data(), head, 4);
  std::memcpy(video.bytes.data() + 4, head, 4);
  video.stream = true;
  return video;
}

const Freedom kFreedoms[] = {
    // Its record names a sector of its own, an empty Form 1 sector before the gap at 137.
    {"EmptyFileWithASector",
     [](ForeignImage& image) { image.files.push_back(ForeignFileAt("DATA\\EMPTY.DAT", {}, 135)); }},
    {"CrowdedDirectories", CrowdedDirectories},
    // A licence file of 28,032 bytes mastered as Form 1 data: 14 sectors, then 2 empty ones.
    {"SystemAreaOfFourteenForm1Sectors",
     [](ForeignImage& image) {
       image.systemAreaForm1Sectors = 14;
       image.systemAreaBytes = 28032;
     }},
    {"OwnerAndGroupIds",
     [](ForeignImage& image) {
       for (ForeignFile& file : image.files) {
         file.groupId = 100;
         file.ownerId = 1000;
       }
     }},
    // "README;1", not "README.;1".
    {"ANameWithoutADot",
     [](ForeignImage& image) {
       image.dotlessIdentifiers = true;
       image.files.push_back(ForeignFileAt("README", Pattern(100, 8), 254));
     }},
    // Plain string order: "BGM.XA2;1" before "BGM.XA;1", where buildcd sorts "BGM.XA" first.
    {"RecordsInPlainStringOrder",
     [](ForeignImage& image) {
       image.files.push_back(ForeignFileAt("DATA\\BGM.XA", Pattern(100, 10), 256));
       image.files.push_back(ForeignFileAt("DATA\\BGM.XA2", Pattern(100, 11), 257));
     }},
    // The stream's XA attributes written low byte first: the record says CD-DA, Form 2 and
    // Form 1 permissions, the sectors' sub-headers say Form 2.
    {"StreamWhoseRecordSaysOtherwise",
     [](ForeignImage& image) {
       for (ForeignFile& file : image.files)
         if (file.path == "DATA\\VOICE.BIN") file.xaAttributes = 0x550D;
     }},
    // Its record's four blocks reach the next file's first sector: it takes its three sectors.
    {"StreamOfItsBytesBeforeAFile",
     [](ForeignImage& image) {
       image.files.push_back(StreamOfItsBytes("DATA\\SE.XA", 258));
       image.files.push_back(ForeignFileAt("DATA\\AFTER.BIN", Pattern(3000, 12), 261));
     }},
    // Its record's four blocks reach past the track's end.
    {"StreamOfItsBytesEndingTheTrack",
     [](ForeignImage& image) {
       image.files.push_back(StreamOfItsBytes("MOVIE\\LAST.XA", kTrack - 3));
     }},
    // One Form 1 sector of a stream's video, its record saying Form 1 and 2336 bytes: a data
    // file of two blocks whose second holds data that nothing else names, past the file's end.
    {"Form1StreamRecordWithDataAfterIt",
     [](ForeignImage& image) {
       image.files.push_back(OneVideoSector("MOVIE\\ONE.STR", 258));
       image.gaps.push_back({259, 1, 53});
     }},
    // The same before a file: its second block is that file's first sector, so it is the
    // stream of one sector that its length counts.
    {"Form1StreamRecordBeforeAFile",
     [](ForeignImage& image) {
       image.files.push_back(OneVideoSector("MOVIE\\ONE.STR", 258));
       image.files.push_back(ForeignFileAt("MOVIE\\AFTER.BIN", Pattern(3000, 14), 259));
     }},
};

class ForeignFreedom : public ::testing::TestWithParam<Freedom> {};

TEST_P(ForeignFreedom, AnUnchangedRipRebuildsEverySectorAndAGrownFileKeepsTheTableTrue) {
  TempFolder dir;
  Game game = ForeignGame(true, true);
  GetParam().change(game.image);
  const std::vector<uint8_t> original = game.image.Build();
  Save("orig.bin", original);
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  EXPECT_NE(said.find("every file and directory keeps its sector"), std::string::npos) << said;
  EXPECT_EQ(said.find("not carried"), std::string::npos) << said;
  // The folder as the system writes its paths, whatever separator the command line used.
  const std::string rip = std::string("rip") + char(fs::path::preferred_separator);
  EXPECT_NE(said.find("wrote " + rip + "disc, " + rip + "LICENSE"), std::string::npos) << said;
  fs::copy(dir.path() / "rip", dir.path() / "grown", fs::copy_options::recursive);
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  EXPECT_EQ(SectorsThatDiffer(original, ReadBytes("rip/disc.bin")), std::vector<uint32_t>());

  GrowLevel2(dir.path() / "grown");
  ASSERT_EQ(BuildGame(dir.path() / "grown", dir.AppPath() + "\\grown", 0), "");
  const RawDisc after(ReadBytes("grown/disc.bin"));
  const DiscEntry* exe = after.Find("/SLPS_015.13");
  ASSERT_NE(exe, nullptr);
  const std::vector<uint8_t> executable = after.ReadFile(*exe);
  for (size_t slot = 0; slot < game.tableOrder.size(); ++slot) {
    if (game.tableOrder[slot].empty()) continue;
    SCOPED_TRACE(game.tableOrder[slot]);
    std::string path = "/" + game.tableOrder[slot];
    std::replace(path.begin(), path.end(), '\\', '/');
    const DiscEntry* file = after.Find(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(discrules::GetEntry(executable.data() + kTableOffset + 8 * slot).sector,
              file->start);
  }
}

INSTANTIATE_TEST_SUITE_P(Freedoms, ForeignFreedom, ::testing::ValuesIn(kFreedoms),
                         [](const ::testing::TestParamInfo<Freedom>& info) {
                           return std::string(info.param.what);
                         });

// What keep.txt says of a file holds while the file holds what the rip wrote: a .STR of Form 1
// data, ripped as data, that the user replaced by a real stream is built as the stream that
// disc.ctl's XASource line says.
TEST(ForeignRipReplaced, AStreamInPlaceOfAFileRippedAsDataIsBuiltAsAStream) {
  TempFolder dir;
  Save("orig.bin", ForeignGame(true, true).image.Build());
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  const std::vector<uint8_t> stream = MakeStream(12, 21);
  Save("rip/disc/MOVIE/CREDITS.STR", stream);
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  const RawDisc after(ReadBytes("rip/disc.bin"));
  const DiscEntry* credits = after.Find("/MOVIE/CREDITS.STR");
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(credits->size, stream.size());
  EXPECT_EQ(after.ReadStream(credits->start, 12), stream);
  EXPECT_NE(credits->xaAttributes & 0x1000, 0) << "Form 2";
}

// A folder below the eight levels buildcd writes is said before the rip writes anything.
TEST(ForeignRipDeep, AFolderNineLevelsDeepIsSaidBeforeTheRipIsWritten) {
  TempFolder dir;
  Game game = ForeignGame(false, true);
  std::string path;
  for (const char* level : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
    path += (path.empty() ? "" : "\\") + std::string(level);
    game.image.folders.push_back(path);
  }
  // Past the eleven directories: SYSTEM.CNF at 33, the boot file at 300.
  for (ForeignFile& file : game.image.files)
    file.sector = file.path == "SYSTEM.CNF" ? 33 : file.sector == 30 ? 300 : file.sector;
  game.image.files.push_back(ForeignFileAt(path + "\\DEEP.DAT", Pattern(100, 7), 290));
  Save("orig.bin", game.image.Build());
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  const size_t refused = said.find("ripcd: buildcd will refuse \\A\\B\\C\\D\\E\\F\\G\\H: it stands "
                                   "at level 9 of the hierarchy");
  ASSERT_NE(refused, std::string::npos) << said;
  EXPECT_LT(refused, said.find("ripcd: identifier")) << said;
}

// A keep file saved by an editor that changed its line ends, or that lost its descriptor lines,
// still gives a volume: the build's own bytes stand wherever keep.txt says nothing.
TEST(ForeignRipKept, WhereKeepTxtSaysNothingOfTheDescriptorTheBuildsOwnBytesStand) {
  TempFolder dir;
  const std::vector<uint8_t> original = ForeignGame(true, true).image.Build();
  Save("orig.bin", original);
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  const std::string kept = ReadText("rip/keep.txt");
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text;
    for (size_t at = 0, next; at < kept.size(); at = next + from.size()) {
      next = kept.find(from, at);
      if (next == std::string::npos) next = kept.size();
      text += kept.substr(at, next - at) + (next < kept.size() ? to : "");
    }
    return text;
  };
  std::string withoutFirst = kept;
  const size_t first = withoutFirst.find("DESCRIPTOR 0 ");
  ASSERT_NE(first, std::string::npos) << kept;
  withoutFirst.erase(first, withoutFirst.find('\n', first) + 1 - first);
  struct Edited {
    const char* what;
    std::string keep;
    bool identical; // else a volume whose descriptor is the build's
  };
  // Without a line of the descriptor (an empty keep.txt would also drop the forms that let
  // CREDITS.STR, data named as a stream, be built).
  std::string recordsOnly;
  for (size_t at = 0; (at = kept.find("RECORD ", at)) != std::string::npos;) {
    const size_t end = kept.find('\n', at) + 1;
    recordsOnly += kept.substr(at, end - at);
    at = end;
  }
  const Edited cases[] = {
      {"CR line ends", replaced("\r\n", "\r"), true},
      {"LF line ends", replaced("\r\n", "\n"), true},
      {"DESCRIPTOR 0 removed", withoutFirst, true},
      {"only its RECORD lines", recordsOnly, false},
  };
  for (const Edited& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("rip\\keep.txt", c.keep);
    ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
    const std::vector<uint8_t> rebuilt = ReadBytes("rip/disc.bin");
    if (c.identical) {
      EXPECT_EQ(SectorsThatDiffer(original, rebuilt), std::vector<uint32_t>());
      continue;
    }
    const RawDisc disc(rebuilt);
    EXPECT_EQ(std::memcmp(disc.Descriptor(), "\x01" "CD001\x01", 7), 0);
    EXPECT_EQ(std::memcmp(disc.Descriptor() + 0x400, "CD-XA001", 8), 0);
    const DiscEntry* level1 = disc.Find("/DATA/LEVEL1.DAT");
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(disc.ReadFile(*level1), Pattern(30000, 3));
  }
}

// A keep file that cannot be read, or that names kept sectors it does not have, fails the build
// with the file and line, and leaves no image.
TEST(ForeignRipKept, AKeepFileThatCannotBeReadFailsTheBuildNamingItsLine) {
  TempFolder dir;
  Save("orig.bin", ForeignGame(true, true).image.Build());
  std::string said;
  ASSERT_EQ(Rip("orig.bin", "rip", said), 0) << said;
  const std::string kept = ReadText("rip/keep.txt");
  const std::string added = std::to_string(std::count(kept.begin(), kept.end(), '\n') + 1);
  struct Broken {
    const char* what;
    std::string keep;
    std::string message;
  };
  const Broken cases[] = {
      {"an unknown line", kept + "COLOUR blue\r\n",
       "keep.txt:" + added + ": unknown keyword \"COLOUR\""},
      {"a record without its path", kept + "RECORD 1998-03-04T12:00:00+36 0x00 - 0 1 data -\r\n",
       "keep.txt:" + added + ": RECORD takes 8 words"},
      {"an odd count of hex digits", kept + "DESCRIPTOR 900 abc\r\n",
       "keep.txt:" + added + ": DESCRIPTOR: \"abc\" holds 3 hex digits, an odd count"},
      {"a digit that is no hex digit", kept + "DESCRIPTOR 900 a0g1\r\n",
       "keep.txt:" + added + ": DESCRIPTOR: \"a0g1\" holds \"g\" at digit 3, which is no hex digit"},
      {"a byte of the layout", kept + "DESCRIPTOR 80 01\r\n",
       "keep.txt:" + added + ": DESCRIPTOR: byte 80 is the layout's"},
      {"sectors of a data file's record",
       kept + "RECORD 1998-03-04T12:00:00+36 0x00 0x0d55 0 1 data 5000/5000/3 DATA\\X.BIN\r\n",
       "keep.txt:" + added + ": RECORD: \"5000/5000/3\" gives 3 sectors: S is for a stream"},
      {"fewer sectors than a stream's file holds",
       kept + "RECORD 1998-03-04T12:00:00+36 0x00 0x3d55 1 1 stream 7008/7008/2 DATA\\X.XA\r\n",
       "keep.txt:" + added + ": RECORD: \"7008/7008/2\" gives 2 sectors: S is for a stream, at "
                             "least its file's sectors of 2336 bytes"},
      {"a data file's record longer than the file",
       kept + "RECORD 1998-03-04T12:00:00+36 0x00 0x0d55 0 1 data 9000/5000 DATA\\X.BIN\r\n",
       "keep.txt:" + added + ": RECORD: \"9000/5000\" gives the record 9000 bytes, more than the "
                             "5000 of its data file"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("rip\\keep.txt", c.keep);
    const std::string problems = BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0);
    EXPECT_NE(problems.find(c.message), std::string::npos) << problems;
    EXPECT_FALSE(dir.Exists("rip\\disc.img"));
  }
  dir.Write("rip\\keep.txt", kept);
  fs::remove_all(dir.path() / "rip" / "keep");
  const std::string problems = BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0);
  EXPECT_NE(problems.find("gap_000137.raw"), std::string::npos) << problems;
}

} // namespace
} // namespace vellisk::testing
