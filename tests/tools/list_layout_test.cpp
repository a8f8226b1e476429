// The file list as the layout: directories and files at the sectors of the list's arithmetic,
// and what it cannot place refused with the list's file and line.
#include "tests/harness/device_files.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace vellisk::testing {
namespace {

class ListLayout : public ::testing::Test {
protected:
  void SetUp() override {
    fixture.AddFolder("DATA");
    fixture.AddFolder("MANY");
    fixture.AddFile("DATA\\A.BIN", Pattern(5000, 1));
    fixture.AddFile("DATA\\B.STR", MakeStream(6, 2));
    fixture.AddFile("DATA\\EMPTY.DAT", {});
    fixture.AddFile("C.BIN", Pattern(3000, 3));
    for (int i = 0; i < 40; ++i)
      fixture.AddFile("MANY\\F" + std::to_string(10 + i) + ".BIN", Pattern(100, 4));
    fixture.Write();
  }

  int Build(const std::string& list) {
    dir.Write("filelist.txt", list);
    out.str("");
    err.str("");
    const int status = buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err);
    if (status == 0) stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err);
    return status;
  }

  TempFolder dir;
  DiscFixture fixture{dir};
  std::ostringstream out, err;
};

TEST_F(ListLayout, EveryLinePlacesWhatItNamesAndTheRestFollowsTheList) {
  ASSERT_EQ(Build("HOL SLES12345\r\n"
                  "TABLE 0x1000 20 ZERO\r\n" // the executable's, not the image's: places nothing
                  "SADR 30\r\n"              // free sectors before the list, after the path tables
                  "TABLEAT .\\disc\\C.BIN 0 2 8 LE32@0\r\n" // a table in a file: places nothing
                  "NAMES .\\disc\\DATA\\A.BIN\r\n"
                  "DIR 3 .\\disc\\DATA\r\n"  // 30
                  "DIR 64\r\n"               // 31-32: the root, the first directory no line names
                  "FILE .\\disc\\C.BIN\r\n"  // 33-34
                  "ENTRY 5000 90 0x12\r\n"   // a slot of the table that names no file
                  "DIR 96\r\n"               // 35-37: MANY, the next directory no line names
                  "FILE .\\disc\\DATA\\B.STR\r\n"    // 38-44: 6 x 2336 bytes in 7 sectors
                  "DIR 160 .\\disc\\DATA\\A.BIN\r\n" // 45-49: 3 sectors of data in 5
                  "FILE .\\disc\\DATA\\EMPTY.DAT\r\n"
                  "EXE .\\disc\\NONE.EXE\r\n"
                  "FILE .\\disc\\MANY\\F10.BIN this line has no carriage return"),
            0)
      << err.str();
  const RawDisc disc(ReadBytes("disc.bin"));
  const struct {
    const char* path;
    uint32_t start;
  } expected[] = {{"/DATA", 30},         {"/C.BIN", 33},         {"/DATA/B.STR", 38},
                  {"/DATA/A.BIN", 45},   {"/DATA/EMPTY.DAT", 0}, {"/MANY", 35},
                  {"/MANY/F10.BIN", 50}, {"/MANY/F11.BIN", 51}};
  for (const auto& place : expected) {
    SCOPED_TRACE(place.path);
    const DiscEntry* entry = disc.Find(place.path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->start, place.start);
  }
  EXPECT_EQ(Little32(disc.Descriptor() + 158), 31u) << "the root";
  EXPECT_EQ(disc.Find("/MANY")->size, 3u * 2048) << "the whole reservation";
}

TEST_F(ListLayout, WhatCannotBePlacedIsRefusedWithItsLine) {
  const struct {
    const char* list;
    const char* message;
  } cases[] = {
      {"SADR 22\r\nFILE .\\disc\\NOPE.BIN\r\n",
       "filelist.txt:2: FILE \".\\disc\\NOPE.BIN\" names no file of the tree"},
      {"SADR 40\r\nFILE .\\disc\\C.BIN\r\nSADR 41\r\nFILE .\\disc\\DATA\\A.BIN\r\n",
       "filelist.txt:4: \".\\disc\\DATA\\A.BIN\" would lie at sector 41, where \".\\disc\\C.BIN\" (line 2) lies"},
      {"SADR 22\r\nDIR 3 .\\disc\\MANY\r\n",
       "filelist.txt:2: directory MANY needs 2 sectors for its 42 records; the line gives it 1: "
       "DIR 64 fits"},
      {"SADR 22\r\nDIR 3\r\nDIR 3\r\nDIR 3\r\n", "filelist.txt:4: directory MANY needs 2 sectors"},
      {"SADR 22\r\nDIR 32 .\\disc\\DATA\\A.BIN\r\n",
       "filelist.txt:2: \".\\disc\\DATA\\A.BIN\" takes 3 sectors; DIR 32 gives it 1: DIR 96 fits"},
      {"SADR 20\r\nFILE .\\disc\\C.BIN\r\n",
       "filelist.txt:1: SADR 20 lies in the path tables, which end before sector 22: the list's "
       "directories and files would overwrite them"},
      {"SADR 22\r\nDIR 3\r\nDIR -3\r\n",
       "filelist.txt:3: DIR -3 reserves a negative count of entries, which would move the list "
       "back onto what it placed"},
      {"SADR 22\r\nDIR 99999999999\r\n",
       "filelist.txt:2: DIR 99999999999 reserves more sectors than a disc can address"},
      {"SADR\r\n", "filelist.txt:1: SADR needs the number of the sector where the list begins"},
      {"FILE .\\disc\\C.BIN\r\n", "filelist.txt:1: FILE before SADR"},
      {"SADR 22\r\nFILE .\\disc\\C.BIN\r\nFILE .\\disc\\C.BIN\r\n",
       "filelist.txt:3: \".\\disc\\C.BIN\" is placed twice"},
      // What UpdateEXE would skip with a message: a table that nothing could patch.
      {"HOL SLES12345\r\nTABLE 0x1000\r\nSADR 22\r\n",
       "filelist.txt:2: TABLE 0x1000: TABLE needs the table's byte offset in the executable and its "
       "count of entries"},
      {"SADR 22\r\nENTRY 5 16777216 0\r\n",
       "filelist.txt:2: ENTRY 5 16777216 0: 16777216 is no sector of 24 bits"},
      {"SADR 22\r\nTABLEAT .\\disc\\C.BIN 0 4 8 BYTES@0\r\n",
       "filelist.txt:2: TABLEAT .\\disc\\C.BIN 0 4 8 BYTES@0: no start field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(Build(c.list), 1);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_FALSE(dir.Exists("disc.img"));
  }
}

TEST_F(ListLayout, ARequiredListMustBeThereAndATrackHasOne) {
  std::string description = DefaultDescriptionText();
  const std::string optional = "OptionalFileList .\\filelist.txt";
  const size_t at = description.find(optional);
  ASSERT_NE(at, std::string::npos);
  const std::string line =
      std::to_string(std::count(description.begin(), description.begin() + at, '\n') + 1);
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {"FileList .\\absent.txt",
       "disc.cti:" + line + ": cannot read the file list \".\\absent.txt\""},
      {"FileList .\\a.txt\r\n\t\tOptionalFileList .\\b.txt", "a second file list"},
      {"FileList", "FileList needs a path"},
      {"FileList " + std::string(NullDevice()),
       "the file list \"" + std::string(NullDevice()) +
           "\" is not a regular file but a FIFO or a device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    dir.Write("disc.cti", std::string(description).replace(at, optional.size(), c.line));
    EXPECT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err), 1);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    err.str("");
  }
}

TEST_F(ListLayout, WithoutTheOptionalListTheLayoutRuleStands) {
  ASSERT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err), 0)
      << err.str();
  ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0)
      << err.str();
  const RawDisc disc(ReadBytes("disc.bin"));
  for (const auto& place : fixture.ExpectedPlaces()) {
    SCOPED_TRACE(place.discPath);
    ASSERT_NE(disc.Find(place.discPath), nullptr);
    EXPECT_EQ(disc.Find(place.discPath)->start, place.start);
  }
}

// A DIR line is measured against the directory's records as they are written, sorted and whole in
// each sector: not against 64 bytes an entry, and not in the order of the description's lines
// (subfolders first), which packs files that sort before the folders into fewer sectors.
TEST(ListLayoutRecords, ADirLineMustHoldTheRecordsAsWritten) {
  TempFolder dir;
  DiscFixture fixture{dir};
  // The demo's root with 56 more files, and a folder of many short names.
  for (const char* folder : {"DATA", "MOVIE", "SHORT"}) fixture.AddFolder(folder);
  for (const char* file : {"DATA\\D.BIN", "SLUS_007.47", "SYSTEM.CNF"})
    fixture.AddFile(file, Pattern(10, 1));
  for (int i = 0; i < 56; ++i) // 66 bytes a record, sorted before the folders
    fixture.AddFile("AFFFFFFFFF" + std::to_string(10 + i) + ".DAT", Pattern(10, 2));
  for (int i = 0; i < 33;
       ++i) // 35 records of 56 bytes: the rule counts two sectors, one holds them
    fixture.AddFile("SHORT\\F" + std::to_string(10 + i) + ".BIN", Pattern(10, 3));
  fixture.Write();
  const struct {
    const char* list;
    const char* message; // empty: built, the directories where the list puts them
  } cases[] = {
      {"SADR 22\r\nDIR 64\r\n",
       "filelist.txt:2: the root directory needs 3 sectors for its 63 records; the line gives it 2: "
       "DIR 96 fits"},
      {"SADR 22\r\nDIR 96\r\nDIR 32 .\\disc\\SHORT\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    dir.Write("filelist.txt", c.list);
    std::ostringstream out, err;
    const int status = buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err);
    if (*c.message) {
      EXPECT_EQ(status, 1);
      EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
      continue;
    }
    ASSERT_EQ(status, 0) << err.str();
    ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0);
    const RawDisc disc(ReadBytes("disc.bin"));
    EXPECT_EQ(Little32(disc.Descriptor() + 158), 22u) << "the root";
    EXPECT_EQ(Little32(disc.Descriptor() + 166), 3u * 2048) << "the root's length";
    ASSERT_NE(disc.Find("/SHORT"), nullptr);
    EXPECT_EQ(disc.Find("/SHORT")->start, 25u);
    EXPECT_EQ(disc.Find("/SHORT")->size, 2048u);
    EXPECT_EQ(disc.List().size(), 3u + 3u + 56u + 33u);
    EXPECT_NE(disc.Find("/SHORT/F42.BIN"), nullptr);
  }
}

} // namespace
} // namespace vellisk::testing
