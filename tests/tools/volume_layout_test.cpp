// The layout rule against the arithmetic of a file list written for the same tree.
#include "tools/buildcd/volume_layout.h"

#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/buildcd/description_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace vellisk::buildcd {
namespace {

using testing::DiscFixture;
using testing::Pattern;
using testing::TempFolder;

// tm_year counts from 1900 and tm_mon from 0, so this is 31 December 1999. The time of day stays
// at midnight because the braces zero the other fields. A fixed date keeps the clock out of the
// layouts.
const std::tm kTime = [] {
  std::tm time{};
  time.tm_year = 99;
  time.tm_mon = 11;
  time.tm_mday = 31;
  return time;
}();

// The laid out files point at entries inside disc.volume, so a test that follows those pointers
// must keep the description alive beside the layout.
VolumeLayout LayOut(const DiscDescription& disc) { return LayOutVolume(disc.volume, kTime); }

// Walks the tree depth first and maps the address of each file's entry to its path, such as
// "/A/B/C/DEEP.DAT" for an empty starting prefix. Folders get no entry of their own. The keys are
// addresses, so the tree must be neither copied nor changed while the map is in use.
void CollectPaths(const Entry& directory, const std::string& prefix,
                  std::map<const Entry*, std::string>& paths) {
  for (const auto& child : directory.children) {
    const std::string path = prefix + "/" + child.name;
    if (child.isDirectory)
      CollectPaths(child, path, paths);
    else
      paths[&child] = path;
  }
}

// The records of a directory's extent, each checked to end inside its sector.
int WholeRecords(const LaidOutDirectory& directory) {
  const auto& records = directory.records;
  int found = 0;
  // The first byte of a record is its length, and a zero there means the rest of the sector is
  // padding. The inner loop then stops and the outer one goes on at the next sector's start. The
  // bound is tested before the byte is read, so a full last sector is not overrun.
  for (size_t sector = 0; sector < directory.sectors; ++sector)
    for (size_t at = sector * 2048; at < (sector + 1) * 2048 && records[at] != 0;
         at += records[at]) {
      // A record may end exactly at 2048, the first byte of the next sector, but not beyond it.
      EXPECT_LE(at % 2048 + records[at], 2048u);
      ++found;
    }
  return found;
}

TEST(VolumeLayout, AFileListForTheTreeGivesEveryFileItsSector) {
  TempFolder dir;
  DiscFixture fixture(dir);
  fixture.AddFolder("A");
  fixture.AddFolder("A\\B");
  fixture.AddFolder("A\\B\\C");
  fixture.AddFolder("MOVIE");
  fixture.AddFile("A\\B\\C\\DEEP.DAT", Pattern(5000, 1));
  fixture.AddFile("A\\ONE.BIN", Pattern(1, 2));
  fixture.AddFile("MOVIE\\INTRO.STR",
                  testing::MakeStream(9, 3)); // 21024 bytes: 11 sectors reserved
  fixture.AddFile("EMPTY.DAT", {});
  // These two sizes straddle the rounding: 2048 bytes fill one sector exactly, while 2049 need a
  // second.
  fixture.AddFile("EXACT.BIN", Pattern(2048, 4));
  fixture.AddFile("OVER.BIN", Pattern(2049, 5));
  fixture.Write();

  const DiscDescription disc = ReadDescription("disc.cti");
  const VolumeLayout layout = LayOut(disc);
  std::map<const Entry*, std::string> paths;
  CollectPaths(disc.volume.root, "", paths);
  // Sixteen sectors of system area and two volume descriptors come first, sectors 0 to 17. The
  // four path tables follow at one sector each, 18 to 21.
  EXPECT_EQ(layout.lPath, 18u);
  EXPECT_EQ(layout.optionalLPath, 19u);
  EXPECT_EQ(layout.mPath, 20u);
  EXPECT_EQ(layout.optionalMPath, 21u);
  EXPECT_EQ(layout.firstDirectorySector, 22u);
  EXPECT_EQ(layout.firstFileSector, 22u + 5u); // root, A, B, C, MOVIE: one sector each

  const auto expected = fixture.ExpectedPlaces();
  // The loop indexes both lists with one counter, so a difference in length has to end the test
  // here.
  ASSERT_EQ(layout.files.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].discPath);
    // An entry that CollectPaths did not see yields an empty path from operator[], which fails the
    // comparison instead of crashing.
    EXPECT_EQ(paths[layout.files[i].entry], expected[i].discPath);
    EXPECT_EQ(layout.files[i].extent, expected[i].start);
    EXPECT_EQ(layout.files[i].size, expected[i].size);
  }
  // Subfolders are walked before files, so DEEP.DAT and ONE.BIN come first and INTRO.STR has index
  // 2. Its 9 sectors of 2336 bytes make 21024 bytes, and 21024 / 2048 rounds up to 11.
  const LaidOutFile& stream = layout.files[2];
  EXPECT_EQ(stream.streamSectors, 9u);
  EXPECT_EQ(stream.sectors, 11u);
  // The last file is OVER.BIN, whose 2049 bytes take two sectors; the volume ends right after it.
  EXPECT_EQ(layout.volumeSectors, expected.back().start + 2);
}

// A directory of n entries takes what "DIR n + 2" reserves; names of 30 characters need more
// room than 64 bytes a record, and then the records decide.
TEST(VolumeLayout, DirectoriesTakeWhatTheirDirLineReserves) {
  struct Case {
    int files;
    size_t nameLength;
    uint32_t sectors;
  };
  // At 64 bytes a line, 32 lines fill a sector. 30 files and 2 more lines make 32 and fit in one;
  // 31 make 33 and need two; 62 make 64 and still fit in two; 63 make 65 and need three. In the
  // last case 62 lines would reserve two, yet the long names need three.
  const Case cases[] = {{0, 8, 1}, {30, 8, 1}, {31, 8, 2}, {62, 8, 2}, {63, 8, 3}, {60, 26, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.files << " files, names of " << c.nameLength);
    TempFolder dir;
    DiscFixture fixture(dir);
    for (int i = 0; i < c.files; ++i) {
      // Starting at 1000 gives every name four digits, so the names differ but have equal length:
      // "1000XXXX.BIN" for a length of 8. A nameLength below 4 would wrap the subtraction.
      std::string name = std::to_string(1000 + i);
      name += std::string(c.nameLength - name.size(), 'X');
      fixture.AddFile(name + ".BIN", {});
    }
    fixture.Write();
    const DiscDescription disc = ReadDescription("disc.cti");
    const VolumeLayout layout = LayOut(disc);
    ASSERT_EQ(layout.directories.size(), 1u);
    EXPECT_EQ(layout.directories[0].sectors, c.sectors);
    // The case with names of 26 is left out, since there the records and not the reserved lines
    // set the size.
    if (c.nameLength <= 12) {
      EXPECT_EQ(c.sectors, DirectorySectorsFor(uint32_t(c.files) + 2));
    }
    // The two extra records stand for the directory itself and its parent.
    EXPECT_EQ(WholeRecords(layout.directories[0]), c.files + 2);
  }
}

// Vellisk's walk writes a folder's subfolders before its files, the records stand sorted: when
// files sort before the folders, the records fill the sectors in another order than the lines.
TEST(VolumeLayout, ADirectoryTakesWhatItsRecordsFillInTheOrderTheyAreWritten) {
  TempFolder dir;
  DiscFixture fixture(dir);
  // All three folder names sort after the names with A added below, although the walk puts folders
  // first.
  for (const char* folder : {"DATA", "MOVIE", "SOUND"}) fixture.AddFolder(folder);
  for (const char* file : {"SLUS_007.47", "SYSTEM.CNF"}) fixture.AddFile(file, Pattern(10));
  for (int i = 0; i < 56; ++i)
    fixture.AddFile("AFFFFFFFFF" + std::to_string(10 + i) + ".DAT", Pattern(10));
  fixture.Write();
  const VolumeLayout layout = LayOut(ReadDescription("disc.cti"));
  // A record may not cross a sector boundary, so each sector can end in a gap whose size depends
  // on which records come before it. Another order can therefore need another number of sectors.
  EXPECT_EQ(layout.directories[0].sectors, 3u); // in the order of the lines two would do
  // 56 and 2 files, 3 folders, and the records of the directory and its parent.
  EXPECT_EQ(WholeRecords(layout.directories[0]), 63);
}

// The guard behind the count: records that a placement left no room for are refused with the
// directory's line, never written past the extent.
TEST(VolumeLayout, RecordsBeyondTheExtentAreRefusedWithTheDirectory) {
  TempFolder dir;
  DiscFixture fixture(dir);
  fixture.AddFolder("MANY");
  for (int i = 0; i < 40; ++i)
    fixture.AddFile("MANY\\A_LONG_NAME_OF_FILE_" + std::to_string(10 + i) + ".DAT", Pattern(10));
  fixture.Write();
  const DiscDescription disc = ReadDescription("disc.cti");
  try {
    // The callback changes the layout after the sectors are assigned and before the records are
    // written. Index 0 is the root, so MANY is 1.
    LayOutVolume(disc.volume, kTime, {}, [](VolumeLayout& layout) {
      layout.directories[1].sectors = 1; // MANY's records fill two
    });
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& error) {
    EXPECT_EQ(error.origin().file, "disc.ctl");
    EXPECT_NE(
        std::string(error.what())
            .find(": the records of directory MANY need more than the 2048 bytes of its extent"),
        std::string::npos)
        << error.what();
  }
}

TEST(VolumeLayout, PathTablesGrowByWholeSectorsAndOptionalCopiesCanBeLeftOut) {
  TempFolder dir;
  DiscFixture fixture(dir);
  for (int i = 0; i < 300; ++i)
    fixture.AddFolder("DIR" + std::to_string(10000 + i)); // 16 bytes a record
  fixture.Write();
  DiscDescription disc = ReadDescription("disc.cti");
  VolumeLayout layout = LayOut(disc);
  // A path table record has 8 bytes before the name and is padded to an even length. The root's
  // one-byte name gives 10, and "DIR10000" gives 16.
  EXPECT_EQ(layout.pathTableSize, 10u + 300u * 16u);
  // 4810 bytes exceed two sectors, 4096, and fit in three. Four tables of three sectors put the M
  // table at 18 + 6 and the first directory at 18 + 12.
  EXPECT_EQ(layout.pathTableSectors, 3u);
  EXPECT_EQ(layout.mPath, 24u);
  EXPECT_EQ(layout.firstDirectorySector, 30u);

  std::string control = fixture.ControlText();
  // If a line is not in the text, find returns npos and erase throws, so the test cannot go on
  // with an unchanged control file.
  for (const char* line : {"\t\tOptionalLpath\r\n", "\t\tOptionalMpath\r\n"})
    control.erase(control.find(line), std::strlen(line));
  dir.Write("disc.ctl", control);
  disc = ReadDescription("disc.cti");
  layout = LayOut(disc);
  EXPECT_EQ(layout.lPath, 18u);
  // 0 stands for a copy that is left out, and its sectors close up: the M table follows at 18 + 3
  // and the directories at 21 + 3.
  EXPECT_EQ(layout.optionalLPath, 0u);
  EXPECT_EQ(layout.mPath, 21u);
  EXPECT_EQ(layout.optionalMPath, 0u);
  EXPECT_EQ(layout.firstDirectorySector, 24u);
}

TEST(VolumeLayout, SourcesThatCannotBeLaidOutAreNamedWithTheirLine) {
  struct Case {
    const char* what;
    size_t systemArea;
    const char* file;
    size_t size;
    std::string message;
  };
  // Each case breaks one thing. The second has a system area of 32768 bytes, sixteen full sectors,
  // so the error must come from the stream, which is one byte longer than a sector of 2336.
  const Case cases[] = {
      {"system area of another size", 28032 + 2336, "DATA.BIN", 10,
       "disc.ctl:3: SystemArea \".\\LICENSE\\LICENSEJ.DAT\" holds 30368 bytes"},
      {"stream of a partial sector", 32768, "MUSIC.XA", 2337,
       "holds 2337 bytes, not a whole number of 2336-byte sectors"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    DiscFixture fixture(dir);
    fixture.SetSystemArea(std::vector<uint8_t>(c.systemArea));
    fixture.AddFile(c.file, Pattern(c.size));
    fixture.Write();
    try {
      LayOut(ReadDescription("disc.cti"));
      ADD_FAILURE() << "no error";
    } catch (const DescriptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  TempFolder dir;
  DiscFixture fixture(dir);
  fixture.AddFile("GONE.BIN", Pattern(3));
  fixture.Write();
  // Removed after Write, so the description still names the file and the failure comes from
  // opening it.
  std::filesystem::remove(dir.path() / "disc" / "GONE.BIN");
  try {
    LayOut(ReadDescription("disc.cti"));
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& error) {
    EXPECT_EQ(error.origin().file, "disc.ctl");
    EXPECT_NE(
        std::string(error.what()).find("cannot open \"" + dir.AppPath() + "\\disc\\GONE.BIN\""),
        std::string::npos)
        << error.what();
  }
}

} // namespace
} // namespace vellisk::buildcd
