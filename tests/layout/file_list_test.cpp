#include "layout/file_list.h"

#include "layout/layout_session.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"
#include "tests/layout/file_list_fixture.h"
#include "tests/layout/test_helpers.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

using testing::Box;
using testing::Bytes;
using testing::ListOf;
using testing::Pattern;
using testing::Recorded;
using testing::Slice;
using testing::TempFolder;
using testing::XorEvery512;

using FileList = testing::FileListFixture;

// Sectors hold 2048 bytes. SADR 23 sets the start, DIR 40 takes (40 + 31) / 32 = 2 sectors and
// leads to 25, the 10000 bytes of DATA.BIN take 5 and lead to 30, and the 4096000 bytes of
// MOVIE.STR take 2000 and lead to 2030. The empty file takes none.
TEST_F(FileList, LaysOutTheSampleList) {
  const Bytes data = Pattern(10000, 0x5A);
  // The table offset 0x87654 is 554580, and 983 entries of 8 bytes take 7864, together 562444. The
  // table therefore ends exactly where the executable ends, which must still be accepted.
  const Bytes exe = Pattern(562444, 0x33);
  dir.Write("CD\\DATA.BIN", data);
  dir.Write("CD\\MOVIE.STR", Pattern(4096000, 1));
  dir.Write("CD\\EMPTY.DAT", Bytes{});
  dir.Write("CD\\SLUS_007.47", exe);

  Run(ListOf({"; sample list", "HOL SLUS00747", "AREA 00:02:00", "SADR 23", "DIR 40",
              "FILE .\\CD\\DATA.BIN", "FILE .\\CD\\MOVIE.STR ; stream", "FILE .\\CD\\EMPTY.DAT",
              "EXE .\\CD\\SLUS_007.47"}));

  const uint8_t c = XorEvery512(data);
  // An entry is the length in four bytes and the sector in three, both with the low byte first,
  // then the check byte. The length 10000 is 0x2710 and is stored as 10 27 00 00. An empty file
  // gets sector 0, not the running sector.
  const Bytes entries = {0x10, 0x27, 0x00, 0x00, 0x19, 0x00, 0x00, c,     // DATA.BIN at 25
                         0x00, 0x80, 0x3E, 0x00, 0x1E, 0x00, 0x00, 0xFF,  // MOVIE.STR at 30
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}; // EMPTY.DAT
  const Bytes written = dir.Read("CD\\SLUS_007.47");
  ASSERT_EQ(written.size(), exe.size());
  EXPECT_EQ(Slice(written, 0x87654, 24), entries);
  EXPECT_EQ(Slice(written, 0x87654 + 24, 7864 - 24), Bytes(7864 - 24, 0)); // slots no FILE filled
  EXPECT_EQ(Slice(written, 0, 0x87654), Slice(exe, 0, 0x87654));
  EXPECT_EQ(Slice(written, 0x87654 + 7864, exe.size() - 0x87654 - 7864),
            Slice(exe, 0x87654 + 7864, exe.size() - 0x87654 - 7864));

  EXPECT_EQ(session.ProfileIndex, 14);
  EXPECT_EQ(session.AreaMinute, 0);
  EXPECT_EQ(session.AreaSecond, 2);
  EXPECT_EQ(session.AreaFrame, 0);
  EXPECT_EQ(session.StartSector, 23);
  EXPECT_EQ(session.RunningSector, 2030);
  // Counts bytes, not entries: three FILE lines of 8 bytes. The number outlives the table it
  // describes.
  EXPECT_EQ(session.TableFill, 24);
  EXPECT_FALSE(session.Table); // released at the end
  EXPECT_TRUE(Recorded().boxes.empty());
}

// An empty list is enough, because the options are set even when there is no line to interpret.
// The reader starts with different values, so the expected ones must come from UpdateEXE.
TEST_F(FileList, SetsTheReaderOptionsOfFileLists) {
  reader = {0, 0, 0, 1, 0};
  Run("");
  EXPECT_EQ(reader.SlashNoComment, 1);
  EXPECT_EQ(reader.SemicolonComment, 1);
  EXPECT_EQ(reader.TabAsSpace, 1);
  EXPECT_EQ(reader.ColonAsSpace, 0);
  EXPECT_EQ(reader.KeepSeparators, 1);
}

// Runs each list from the same state and compares the profile, both sectors and the final box.
// StartSector and RunningSector begin with different values, 7 and 9, so the result shows which of
// them a line changed.
TEST_F(FileList, InterpretsOnlyWhatItShould) {
  struct State {
    int32_t profile, start, running;
    bool operator==(const State& o) const {
      return profile == o.profile && start == o.start && running == o.running;
    }
  };
  struct Case {
    const char* name;
    std::string list;
    State after;               // from profile 0, StartSector 7, RunningSector 9
    const char* box = nullptr; // what the user is told at the end, under the product caption
  };
  // SADR sets both sectors; without a readable number it keeps StartSector and still brings
  // RunningSector back to it, here from 9 to 7. The DIR rows follow (n + 31) / 32 truncated toward
  // zero: 33 gives 2, -1 gives 0, and -100 gives -69 / 32 = -2, so 9 becomes 7. Counts of unread
  // lines leave out empty lines and comments, which is why the four lines of the open parenthesis
  // are reported as 3.
  const Case cases[] = {
      {"keywords are case-sensitive", ListOf({"hol SLUS00747", "sadr 5"}), {0, 7, 9}},
      {"further words are ignored", ListOf({"HOL SLUS00747 extra"}), {14, 7, 9}},
      {"an indented line is ignored", ListOf({" HOL SLUS00747", "\tSADR 5"}), {0, 7, 9}},
      {"a last line without a line end",
       "SADR 5\r\nHOL SLUS00747",
       {0, 5, 5},
       "The last line of .\\filelist.txt was not read: it has no line end"},
      {"line feeds alone end no line",
       "HOL SLUS00747\nSADR 5\n\n; note\n",
       {0, 7, 9},
       "2 lines of .\\filelist.txt were not read: its lines end in a line feed alone, and only a "
       "carriage return ends a line"},
      {"an open parenthesis swallows the rest",
       ListOf({"SADR 5 (", "SADR 6", "", "HOL SLUS00747"}),
       {0, 7, 9},
       "3 lines of .\\filelist.txt were not read: the parenthesis opened on line 1 is never "
       "closed, so they were joined into one line that never ends"},
      {"a closed parenthesis joins lines", ListOf({"SADR 5(", ")", "DIR 1"}), {0, 5, 6}},
      {"what has no line end but blanks and comments", "SADR 5\r\n  ; last\n", {0, 5, 5}},
      {"comments and empty lines", ListOf({"; SADR 5", "", "SADR 6 ; SADR 5"}), {0, 6, 6}},
      {"SADR without a number", ListOf({"SADR abc"}), {0, 7, 7}},
      {"SADR without an argument", ListOf({"SADR"}), {0, 7, 7}},
      {"SADR -3", ListOf({"SADR -3"}), {0, -3, -3}},
      // buildcd refuses these two: the table keeps the list's own arithmetic.
      {"a SADR inside the path tables", ListOf({"SADR 20", "DIR 1"}), {0, 20, 21}},
      {"a negative DIR moves the running sector back", ListOf({"DIR -100"}), {0, 7, 7}},
      {"DIR -1 adds nothing", ListOf({"DIR -1"}), {0, 7, 9}},
      {"DIR 0", ListOf({"DIR 0"}), {0, 7, 9}},
      {"DIR 1", ListOf({"DIR 1"}), {0, 7, 10}},
      {"DIR 32", ListOf({"DIR 32"}), {0, 7, 10}},
      {"DIR 33", ListOf({"DIR 33"}), {0, 7, 11}},
      {"DIR without a number", ListOf({"DIR x", "DIR"}), {0, 7, 9}},
      {"no SADR goes on from the last sector", ListOf({"FILE .\\CD\\A.BIN"}), {0, 7, 11}},
      {"a quoted path with blanks", ListOf({"FILE \".\\My CD\\B C.BIN\""}), {0, 7, 10}},
      {"a missing file takes no sector",
       ListOf({"FILE .\\CD\\NONE.BIN"}),
       {0, 7, 9},
       "1 FILE lines name no file that can be read and got length 0; the first is on line 1: "
       "\".\\CD\\NONE.BIN\""},
      {"CNF and ZNULL do nothing", ListOf({"CNF x", "ZNULL", "CNF"}), {0, 7, 9}},
      {"an unknown identifier is row 0", ListOf({"HOL SLUS00747", "HOL NOPE"}), {0, 7, 9}},
  };
  dir.Write("CD\\A.BIN", Pattern(3000, 1));   // 2 sectors
  dir.Write("My CD\\B C.BIN", Pattern(5, 2)); // 1 sector
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded().Clear();
    // The assignment overwrites the whole session, so the reader link and the two starting sectors
    // have to be set after it.
    session = LayoutSession{};
    session.ReaderLink = &reader;
    session.StartSector = 7;
    session.RunningSector = 9;
    Run(c.list);
    EXPECT_EQ((State{session.ProfileIndex, session.StartSector, session.RunningSector}), c.after);
    EXPECT_FALSE(session.Table);
    std::vector<Box> boxes;
    // A row without a text still checks the boxes: it expects that there are none.
    if (c.box) boxes.push_back({"Vellisk", c.box});
    EXPECT_EQ(Recorded().boxes, boxes);
  }
}

TEST_F(FileList, FileAndExeLinesWithoutAnArgumentNameNoFile) {
  session.RunningSector = 9;
  Run(ListOf({"HOL SLPS01513", "FILE", "FILE \"\"", "EXE", "SADR 3"}));
  // The value was 9 before, so 3 shows that the SADR line after the failing EXE line was still
  // carried out.
  EXPECT_EQ(session.RunningSector, 3);
  EXPECT_EQ(session.TableFill, 16); // two entries of a file that cannot be opened
  const std::vector<Box> boxes = {
      {"Vellisk", "GetSize() Fail!"},
      {"Vellisk", "Extract() Fail!"},
      {"Vellisk", "2 FILE lines name no file that can be read and got length 0; the first is on "
                  "line 2: \"\""}};
  EXPECT_EQ(Recorded().boxes, boxes);
}

// An AREA time is taken relative to the one already in the session: the first line gives 2
// seconds, the second 24 - 2 = 22.
TEST_F(FileList, AppliesTheAreaTime) {
  Run(ListOf({"AREA 00:02:00", "AREA 00:24:00"}));
  EXPECT_EQ(session.AreaMinute, 0);
  EXPECT_EQ(session.AreaSecond, 22);
  EXPECT_EQ(session.AreaFrame, 0);
}

// Calls UpdateEXE directly, because Run would create the list first. The sectors and the fill are
// given values other than 0, so a reset before the failed opening would show.
TEST_F(FileList, AListThatCannotBeOpenedChangesNothing) {
  session.StartSector = 5;
  session.TableFill = 16;
  UpdateEXE(".\\nowhere.txt", session);
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "UpdateEXE() Fail!"}}));
  EXPECT_EQ(session.StartSector, 5);
  EXPECT_EQ(session.TableFill, 16);
}

// The failing EXE line reports two boxes and must not create the file it could not open. SADR 12
// taking effect shows that the list went on.
TEST_F(FileList, GoesOnAfterAnExecutableThatCannotBeOpened) {
  Run(ListOf({"HOL SLUS00747", "EXE .\\CD\\NONE.47", "SADR 12"}));
  const std::vector<Box> expected = {{"Vellisk", "GetSize() Fail!"},
                                     {"Vellisk", "Extract() Fail!"}};
  EXPECT_EQ(Recorded().boxes, expected);
  EXPECT_FALSE(dir.Exists("CD\\NONE.47"));
  EXPECT_EQ(session.StartSector, 12);
}

// The table of SLPS01513: 49 entries at 0x2822C.
constexpr size_t kSmallOffset = 0x2822C;
constexpr size_t kSmallEntries = 49;

// Adds an executable that fits the profile of SLPS01513, whose table is small enough to overfill
// in a test, and data files of different sizes.
class SmallTable : public FileList {
protected:
  void SetUp() override {
    FileList::SetUp();
    // The 100 bytes after the table reveal a write that runs past its end.
    exe = Pattern(kSmallOffset + kSmallEntries * 8 + 100, 0x21);
    dir.Write("CD\\SLPS_015.13", exe);
    // Each letter adds one sector: A.BIN has 2048 bytes, B.BIN 4096. The letter also seeds the
    // pattern, and EntryFor has to repeat both length and seed to arrive at the same check byte.
    for (char name = 'A'; name <= 'D'; ++name)
      dir.Write(std::string("CD\\") + name + ".BIN", Pattern(2048 * (name - 'A' + 1), name));
  }
  // Entry bytes of CD\<name>.BIN (name - 'A' + 1 sectors) placed at `sector`.
  Bytes EntryFor(char name, int32_t sector) const {
    // For B at sector 101 the length is 4096, or 0x1000, so the entry is 00 10 00 00, then 65 00
    // 00, then the check byte.
    const uint32_t length = 2048u * uint32_t(name - 'A' + 1);
    return {uint8_t(length),       uint8_t(length >> 8),
            uint8_t(length >> 16), 0,
            uint8_t(sector),       uint8_t(sector >> 8),
            uint8_t(sector >> 16), XorEvery512(Pattern(length, unsigned(name)))};
  }
  // Reads the file from disk again, so it shows what the latest EXE line wrote.
  Bytes TableWritten() const {
    return Slice(dir.Read("CD\\SLPS_015.13"), kSmallOffset, kSmallEntries * 8);
  }

  Bytes exe;
};

// Of the 52 FILE lines, 49 fill the table. The other 3 still advance the running sector, to 100 +
// 52 = 152, but TableFill stops at 392 bytes and one box reports them together.
TEST_F(SmallTable, FileLinesBeyondTheTableAreCountedOnceAndNotStored) {
  std::string list = ListOf({"HOL SLPS01513", "SADR 100"});
  for (size_t i = 0; i < kSmallEntries + 3; ++i) list += ListOf({"FILE .\\CD\\A.BIN"});
  list += ListOf({"EXE .\\CD\\SLPS_015.13"});
  Run(list);

  EXPECT_EQ(session.RunningSector, int32_t(100 + kSmallEntries + 3));
  EXPECT_EQ(session.TableFill, int32_t(kSmallEntries * 8));
  const Bytes table = TableWritten();
  for (size_t i = 0; i < kSmallEntries; ++i) {
    SCOPED_TRACE(i);
    // A.BIN takes one sector, so slot and sector advance in step from 100.
    EXPECT_EQ(Slice(table, i * 8, 8), EntryFor('A', int32_t(100 + i)));
  }
  const Bytes written = dir.Read("CD\\SLPS_015.13");
  EXPECT_EQ(Slice(written, kSmallOffset + kSmallEntries * 8, 100),
            Slice(exe, kSmallOffset + kSmallEntries * 8, 100)); // nothing past the table
  EXPECT_EQ(Recorded().boxes,
            (std::vector<Box>{{"Vellisk", "3 FILE lines did not fit the table of 49 entries"}}));
}

// Starts with the profile row of SLPS01513 already in the session, to show that a list does not
// inherit it: only a HOL line in the same list provides a table.
TEST_F(SmallTable, LinesBeforeTheHolLineWorkAsWithNoProfile) {
  session.ProfileIndex = 8; // left by an earlier list
  Run(ListOf({"SADR 10", "FILE .\\CD\\A.BIN", "EXE .\\CD\\SLPS_015.13"}));
  EXPECT_EQ(dir.Read("CD\\SLPS_015.13"), exe); // not written at all
  EXPECT_EQ(session.RunningSector, 11);
  EXPECT_EQ(Recorded().boxes,
            (std::vector<Box>{{"Vellisk", "EXE .\\CD\\SLPS_015.13: no HOL line before it names the "
                                          "game, so there is no file table to write; the "
                                          "executable is left as it was"}}));
  Recorded().Clear();

  // A.BIN stands before the HOL line and gets no slot, yet it takes sector 10. B.BIN therefore
  // fills slot 0 at sector 11, and its two sectors lead to 13.
  Run(ListOf({"SADR 10", "FILE .\\CD\\A.BIN", "HOL SLPS01513", "FILE .\\CD\\B.BIN",
              "EXE .\\CD\\SLPS_015.13"}));
  const Bytes table = TableWritten();
  EXPECT_EQ(Slice(table, 0, 8), EntryFor('B', 11));
  EXPECT_EQ(Slice(table, 8, 8), Bytes(8, 0));
  EXPECT_EQ(session.RunningSector, 13);
  EXPECT_TRUE(Recorded().boxes.empty());
}

// The second HOL line drops the entries of A and B even though it names the same game, but it
// leaves the running sector alone. C.BIN lands in slot 0 at sector 10 + 1 + 2 = 13 and ends at 16.
TEST_F(SmallTable, ASecondHolLineStartsANewTable) {
  Run(ListOf({"HOL SLPS01513", "SADR 10", "FILE .\\CD\\A.BIN", "FILE .\\CD\\B.BIN", "HOL SLPS01513",
              "FILE .\\CD\\C.BIN", "EXE .\\CD\\SLPS_015.13"}));
  const Bytes table = TableWritten();
  EXPECT_EQ(Slice(table, 0, 8), EntryFor('C', 13));
  EXPECT_EQ(Slice(table, 8, 8), Bytes(8, 0));
  EXPECT_EQ(session.TableFill, 8);
  EXPECT_EQ(session.RunningSector, 16);
}

TEST_F(SmallTable, AShortExecutableIsRefusedAndTheListGoesOn) {
  // Cuts off the tail and the last entry. The offset 0x2822C is 164396, and 49 entries add 392, so
  // the table ends at 164788 while the file has 164780 bytes. Even the entries that would fit must
  // not be written.
  const Bytes shortExe = Slice(exe, 0, kSmallOffset + kSmallEntries * 8 - 8);
  dir.Write("CD\\SLPS_015.13", shortExe);
  Run(ListOf({"HOL SLPS01513", "FILE .\\CD\\A.BIN", "EXE .\\CD\\SLPS_015.13", "SADR 44"}));
  EXPECT_EQ(dir.Read("CD\\SLPS_015.13"), shortExe);
  EXPECT_EQ(Recorded().boxes,
            (std::vector<Box>{{"Vellisk", ".\\CD\\SLPS_015.13 is too short for the file table: "
                                          "164780 bytes, the table ends at 164788"}}));
  EXPECT_EQ(session.StartSector, 44);
}

// A game that no profile knows, its table described by the list: 6 entries at 0x1000 of
// CD\SLES_123.45.
class ListedTable : public SmallTable {
protected:
  void SetUp() override {
    SmallTable::SetUp();
    // Six entries of 8 bytes, followed by 64 bytes that must survive the write.
    unknown = Pattern(0x1000 + 6 * 8 + 64, 0x44);
    dir.Write("CD\\SLES_123.45", unknown);
  }
  Bytes Slots() const { return Slice(dir.Read("CD\\SLES_123.45"), 0x1000, 6 * 8); }

  Bytes unknown;
};

// ENTRY lines take the next slot just as FILE lines do, but they use no sectors: A is placed at
// 100, B at 101 and C at 103, ending at 106. The TABLE line names no check rule here, and the
// entries still get XOR check bytes.
TEST_F(ListedTable, ATableLineGivesTheGameItsTableAndEntryLinesKeepTheirSlots) {
  Run(ListOf({"HOL SLES12345", "TABLE 0x1000 6", "SADR 100", "FILE .\\CD\\A.BIN",
              "ENTRY 70001 0x123456 0x5A ; names no file", "FILE .\\CD\\B.BIN", "ENTRY 0 0 0",
              "FILE .\\CD\\C.BIN", "EXE .\\CD\\SLES_123.45"}));
  EXPECT_TRUE(Recorded().boxes.empty());
  // The length 70001 is 0x11171, hence the bytes 71 11 01 00. The last slot has no line of its own
  // and is written as zeros.
  Bytes expected = EntryFor('A', 100);
  for (const Bytes& slot : {Bytes{0x71, 0x11, 0x01, 0x00, 0x56, 0x34, 0x12, 0x5A},
                            EntryFor('B', 101), Bytes(8, 0), EntryFor('C', 103), Bytes(8, 0)})
    expected.insert(expected.end(), slot.begin(), slot.end());
  EXPECT_EQ(Slots(), expected);
  const Bytes written = dir.Read("CD\\SLES_123.45");
  EXPECT_EQ(Slice(written, 0, 0x1000), Slice(unknown, 0, 0x1000));
  EXPECT_EQ(Slice(written, 0x1030, 64), Slice(unknown, 0x1030, 64));
  EXPECT_EQ(session.RunningSector, 106); // ENTRY lines place nothing
  EXPECT_FALSE(session.ListedTable);     // released with the table
}

// The offset may also be decimal: 4096 is the 0x1000 of the other lists. Length and sector are
// stored as under the XOR rule, and only byte 7 of the entry changes.
TEST_F(ListedTable, TheZeroRuleLeavesEveryCheckByte0) {
  Run(ListOf({"HOL SLES12345", "TABLE 4096 6 ZERO", "SADR 100", "FILE .\\CD\\B.BIN",
              "EXE .\\CD\\SLES_123.45"}));
  Bytes entry = EntryFor('B', 100);
  entry[7] = 0;
  EXPECT_EQ(Slice(Slots(), 0, 8), entry);
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(ListedTable, WhatTheLinesCannotDoIsSaid) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<const char*> boxes;
    bool written; // CD\SLES_123.45 got the table
  };
  // Shared by the rows in which the game ends up without a table. Where a TABLE line was ignored,
  // the box about that line comes first and this one follows when the EXE line is reached.
  const char* const noTable =
      "EXE .\\CD\\SLES_123.45: no file table for SLES12345: no profile knows it and no TABLE line "
      "after its HOL line describes one; the executable is left as it was";
  const Case cases[] = {
      {"no profile and no TABLE line",
       ListOf({"HOL SLES12345", "SADR 100", "FILE .\\CD\\A.BIN", "EXE .\\CD\\SLES_123.45"}),
       {noTable},
       false},
      {"a TABLE line before any HOL line",
       ListOf({"TABLE 0x1000 6", "HOL SLES12345", "FILE .\\CD\\A.BIN", "EXE .\\CD\\SLES_123.45"}),
       {"TABLE 0x1000 6: a TABLE line describes the table of the game that the HOL line before it "
        "names, and there is none; the line is ignored",
        noTable},
       false},
      {"a TABLE line after a FILE line",
       ListOf({"HOL SLES12345", "FILE .\\CD\\A.BIN", "TABLE 0x1000 6", "EXE .\\CD\\SLES_123.45"}),
       {"TABLE 0x1000 6: it stands after FILE or ENTRY lines of HOL SLES12345, which found no "
        "table to fill; the line is ignored (it belongs right after the HOL line)",
        noTable},
       false},
      {"a TABLE line that cannot be read",
       ListOf({"HOL SLES12345", "TABLE 0x1000 six", "EXE .\\CD\\SLES_123.45"}),
       {"TABLE 0x1000 six: six is no count of entries that a table at this offset can hold; the "
        "line is ignored",
        noTable},
       false},
      {"a second HOL line forgets the TABLE line",
       ListOf({"HOL SLES12345", "TABLE 0x1000 6", "HOL SLES12345", "EXE .\\CD\\SLES_123.45"}),
       {noTable},
       false},
      {"an ENTRY line that cannot be read keeps its slot",
       ListOf({"HOL SLES12345", "TABLE 0x1000 6", "SADR 100", "ENTRY 1 2", "FILE .\\CD\\A.BIN",
               "EXE .\\CD\\SLES_123.45"}),
       {"ENTRY 1 2: ENTRY needs the entry's length, sector and check byte; its slot is left 0"},
       true},
      {"ENTRY lines beyond the table",
       ListOf({"HOL SLES12345", "TABLE 0x1000 1", "ENTRY 1 2 3", "ENTRY 4 5 6", "ENTRY 7 8 9",
               "EXE .\\CD\\SLES_123.45"}),
       {"2 ENTRY lines did not fit the table of 1 entries"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded().Clear();
    // Restored for each row, since the comparison below can tell only by a difference from these
    // bytes whether this row's EXE line wrote the table.
    dir.Write("CD\\SLES_123.45", unknown);
    Run(c.list);
    std::vector<Box> boxes;
    for (const char* text : c.boxes) boxes.push_back({"Vellisk", text});
    EXPECT_EQ(Recorded().boxes, boxes);
    EXPECT_EQ(dir.Read("CD\\SLES_123.45") != unknown, c.written);
  }
  // Looks at the file left by the last row, whose one slot holds ENTRY 1 2 3. A row added after it
  // would change what is read here.
  EXPECT_EQ(Slice(Slots(), 0, 8), (Bytes{1, 0, 0, 0, 2, 0, 0, 3}));
}

TEST_F(SmallTable, AProfileKeepsItsTableAndATableLineOnlyConfirmsIt) {
  Run(ListOf({"HOL SLPS01513", "TABLE 0x2822C 49 XOR", "SADR 100", "FILE .\\CD\\A.BIN",
              "EXE .\\CD\\SLPS_015.13"}));
  EXPECT_TRUE(Recorded().boxes.empty());
  EXPECT_EQ(Slice(TableWritten(), 0, 8), EntryFor('A', 100));

  // Each line departs from the profile in one point: the offset, the count or the check rule.
  for (const char* disagreeing : {"TABLE 0x1000 49", "TABLE 0x2822C 48", "TABLE 0x2822C 49 ZERO"}) {
    SCOPED_TRACE(disagreeing);
    Recorded().Clear();
    // The executable still holds the table of the run before. B.BIN replaces A.BIN in the list, so
    // the old entry cannot pass for a newly written one in the first round.
    Run(ListOf(
        {"HOL SLPS01513", disagreeing, "SADR 100", "FILE .\\CD\\B.BIN", "EXE .\\CD\\SLPS_015.13"}));
    EXPECT_EQ(Recorded().boxes,
              (std::vector<Box>{{"Vellisk", std::string(disagreeing) +
                                                ": the profile of SLPS01513 keeps its table at "
                                                "0x2822C with 49 entries and the XOR check byte, "
                                                "and these stay"}}));
    EXPECT_EQ(Slice(TableWritten(), 0, 8), EntryFor('B', 100));
  }
}

} // namespace
} // namespace vellisk
