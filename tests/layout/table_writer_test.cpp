#include "layout/table_writer.h"

#include "layout/layout_session.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"
#include "tests/layout/test_helpers.h"

#include <gtest/gtest.h>

#include <array>

namespace vellisk {
namespace {

using testing::Box;
using testing::Bytes;
using testing::Pattern;
using testing::Recorded;
using testing::TempFolder;
using testing::XorEvery512;
using EntryBytes = std::array<uint8_t, 8>;

// Packs the length in four bytes and the start sector in three, both low byte first, then the
// check byte. Length 2049 at sector 300 gives 01 08 00 00 2C 01 00 and the check; start bits above
// the 24th are dropped.
EntryBytes MakeEntry(uint32_t length, uint32_t start, uint8_t check) {
  return {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24),
          uint8_t(start),  uint8_t(start >> 8),  uint8_t(start >> 16),  check};
}

// Copies the raw bytes into an array, which compares by value and prints its contents when a check
// fails.
EntryBytes EntryOf(const LayoutSession& session) {
  EntryBytes entry;
  std::copy(session.Entry, session.Entry + 8, entry.begin());
  return entry;
}

class TableWriter : public ::testing::Test {
protected:
  // The recorder outlives a test, so boxes from an earlier one would spoil the checks for an empty
  // list.
  void SetUp() override { Recorded().Clear(); }

  // The state a HOL line leaves: the profile and an empty table of its size.
  static LayoutSession WithProfile(const char* discId) {
    LayoutSession session{};
    SetType(session, discId);
    // SetType must run first, because it picks the profile whose EntryCount sizes the table.
    // SLPS01513 has 49 entries and gets 392 bytes; an unknown disc ID gets a table that exists but
    // is empty.
    session.Table.emplace(size_t(ProfileTable[session.ProfileIndex].EntryCount) * 8, uint8_t(0));
    return session;
  }

  TempFolder dir;
};

TEST_F(TableWriter, BuildsEachEntryFromTheFile) {
  struct Case {
    const char* path;
    int size;    // -1: no such file
    bool stream; // check byte 0xFF whatever the content
    int32_t sectors;
  };
  const Case cases[] = {
      {"CD\\ONE.BIN", 1, false, 1},
      {"CD\\FULL.BIN", 2048, false, 1},
      {"CD\\OVER.BIN", 2049, false, 2},
      {"CD\\HALF.BIN", 512, false, 1},
      {"CD\\ODD.BIN", 513, false, 1},
      {"CD\\BIG.BIN", 100000, false, 49},
      // Read in pieces of 1 MiB: every 512th byte of each piece, and of the cut last one, counts.
      {"CD\\LARGE.BIN", (3 << 20) + 1000, false, 1537},
      {"CD\\MOVIE.STR", 5000, true, 3},
      {"CD\\VOICE.XA", 2352, true, 2},
      {"CD\\A.XAS", 10, true, 1},
      {"CD\\movie.str", 5000, false, 3},
      // Streams to the table, though disc.ctl writes them as Form 1 data: a game's table was
      // written so.
      {"CD\\A.BSS", 10, true, 1},
      {"CD\\A.ITP", 10, true, 1},
      {"CD\\A.VBS", 10, true, 1},
      {"CD\\A.EMS", 10, true, 1},
      {"CD\\A.bss", 10, false, 1},
      {"CD\\A.STRX", 10, false, 1},
      {"CD\\EMPTY.DAT", 0, false, 0},
      {"CD\\EMPTY.STR", 0, true, 0},
      {"CD\\MISSING.BIN", -1, false, 0},
      {"CD\\MISSING.XA", -1, true, 0},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Bytes content;
    if (c.size >= 0) {
      content = Pattern(size_t(c.size), seed++);
      dir.Write(c.path, content);
    }
    LayoutSession session = WithProfile("SLUS00747");
    session.RunningSector = 300;
    ASSERT_FALSE(AddFileEntry(session, (std::string(".\\") + c.path).c_str()).tableFull);

    const uint32_t length = content.size();
    const uint8_t check = c.stream ? 0xFF : length == 0 ? 0 : XorEvery512(content);
    const EntryBytes expected = MakeEntry(length, length ? 300 : 0, check);
    EXPECT_EQ(EntryOf(session), expected);
    EXPECT_EQ(session.RunningSector, 300 + c.sectors);
    EXPECT_EQ(session.TableFill, 8);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), session.Table->begin()));
  }
  EXPECT_TRUE(Recorded().boxes.empty()); // files that cannot be opened are not reported
}

TEST_F(TableWriter, KeepsTheLow24BitsOfTheStartSector) {
  dir.Write("CD\\A.BIN", Pattern(4096, 7));
  LayoutSession session = WithProfile("SLUS00747");
  // Just past 24 bits: the entry keeps only 5, while the counter holds its full value and moves on
  // by two sectors to 0x1000007.
  session.RunningSector = 0x1000005;
  AddFileEntry(session, ".\\CD\\A.BIN");
  EXPECT_EQ(EntryOf(session), MakeEntry(4096, 5, XorEvery512(Pattern(4096, 7))));
  EXPECT_EQ(session.RunningSector, 0x1000007);
}

TEST_F(TableWriter, AppendsInOrderAndCountsARepeatedFileTwice) {
  dir.Write("CD\\A.BIN", Pattern(3000, 1));
  dir.Write("CD\\B.BIN", Pattern(10, 2));
  LayoutSession session = WithProfile("SLPS01513");
  session.RunningSector = 10;
  for (const char* path : {".\\CD\\A.BIN", ".\\CD\\B.BIN", ".\\CD\\A.BIN"})
    AddFileEntry(session, path);
  EXPECT_EQ(session.TableFill, 24);
  // 3000 bytes take two sectors and 10 bytes one, so the files start at 10, 12 and 13 and the next
  // free sector is 15.
  EXPECT_EQ(session.RunningSector, 10 + 2 + 1 + 2);
  const EntryBytes expected[] = {MakeEntry(3000, 10, XorEvery512(Pattern(3000, 1))),
                                 MakeEntry(10, 12, 2),
                                 MakeEntry(3000, 13, XorEvery512(Pattern(3000, 1)))};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(std::equal(expected[i].begin(), expected[i].end(), session.Table->begin() + 8 * i));
  }
  EXPECT_TRUE(std::all_of(session.Table->begin() + 24, session.Table->end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST_F(TableWriter, StoresNothingWithoutATableOrAProfile) {
  dir.Write("CD\\A.BIN", Pattern(5000, 4));
  struct Case {
    const char* name;
    LayoutSession session;
  };
  // Two ways to have nowhere to store an entry: row 0 has a table of no bytes, the blank session
  // no table at all. Neither is reported as full, and the 5000 bytes still take three sectors.
  Case cases[] = {{"row 0", WithProfile("UNKNOWN")}, {"before HOL", LayoutSession{}}};
  cases[1].session.ProfileIndex = 14; // left by an earlier file list; no table yet in this one
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.session.RunningSector = 40;
    EXPECT_FALSE(AddFileEntry(c.session, ".\\CD\\A.BIN").tableFull);
    EXPECT_EQ(c.session.RunningSector, 43);
    EXPECT_EQ(c.session.TableFill, 0);
    // Entry is filled in even when it is not stored, so it cannot serve as proof that the table
    // grew.
    EXPECT_EQ(EntryOf(c.session), MakeEntry(5000, 40, XorEvery512(Pattern(5000, 4))));
  }
  EXPECT_TRUE(cases[0].session.Table->empty());
  EXPECT_FALSE(cases[1].session.Table);
}

TEST_F(TableWriter, AFullTableTakesNoMoreEntries) {
  dir.Write("CD\\A.BIN", Pattern(2048, 3));
  LayoutSession session = WithProfile("SLPS01513"); // 49 entries
  for (int i = 0; i < 49; ++i) ASSERT_FALSE(AddFileEntry(session, ".\\CD\\A.BIN").tableFull);
  // A copy, so that the refused fiftieth entry can be shown to have changed no byte.
  const Bytes full = *session.Table;
  EXPECT_TRUE(AddFileEntry(session, ".\\CD\\A.BIN").tableFull);
  EXPECT_EQ(session.TableFill, 49 * 8);
  EXPECT_EQ(session.RunningSector, 50); // the file still takes its sector
  EXPECT_EQ(*session.Table, full);
  EXPECT_EQ(session.Table->size(), 49u * 8);
}

TEST_F(TableWriter, FileLengthAndCheckByteOfMissingFilesAreZero) {
  dir.Write("CD\\A.BIN", Pattern(1025, 9));
  EXPECT_EQ(FileLength(".\\CD\\A.BIN"), 1025);
  // 1025 bytes bring three offsets into the check: 0, 512 and 1024.
  EXPECT_EQ(CheckByte(".\\CD\\A.BIN"), XorEvery512(Pattern(1025, 9)));
  EXPECT_EQ(FileLength(".\\CD\\NONE.BIN"), 0);
  EXPECT_EQ(CheckByte(".\\CD\\NONE.BIN"), 0);
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(TableWriter, NamesTheFileByItsRebuiltPath) {
  dir.Write("A.BIN", Pattern(100, 5));
  dir.Write("CD\\B.V2.BIN", Pattern(200, 6));
  LayoutSession session = WithProfile("SLUS00747");
  AddFileEntry(session, "A.BIN"); // a bare name is taken from the current folder
  // Lengths 100 and 200 fit in the first byte, and the check of so short a file is its first byte,
  // which Pattern sets to the seed. These two bytes therefore tell which file was opened.
  EXPECT_EQ(session.Entry[0], 100);
  EXPECT_EQ(session.Entry[7], 5);
  AddFileEntry(session, ".\\CD\\B.V2.BIN"); // the name runs to the last dot
  EXPECT_EQ(session.Entry[0], 200);
  EXPECT_EQ(session.Entry[7], 6);
}

// A name without a dot is that name alone: rebuilt from folder, name and extension it would
// become "NAME\.NAME", and a file named XA would count as a stream.
TEST_F(TableWriter, ANameWithoutADotIsThatNameAlone) {
  struct Case {
    const char* path;
    size_t size;
  };
  const Case cases[] = {
      {"CD\\README", 300}, {"pack.2\\README", 301}, {"CD\\XA", 302}, {"LICENSE", 303}};
  unsigned seed = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Bytes content = Pattern(c.size, seed++);
    dir.Write(c.path, content);
    LayoutSession session = WithProfile("SLUS00747");
    session.RunningSector = 50;
    const EntryOutcome outcome = AddFileEntry(session, (std::string(".\\") + c.path).c_str());
    EXPECT_EQ(outcome.file, FileFound::Read);
    // For CD\XA this expects a computed check, where a stream would have 0xFF.
    EXPECT_EQ(EntryOf(session), MakeEntry(uint32_t(c.size), 50, XorEvery512(content)));
  }
  // The executable is found, patched and written back under its own name.
  dir.Write("CD\\GAME", Pattern(0x87654 + 983 * 8, 3));
  // The executable ends exactly where the table of 983 entries does. Only the first table byte is
  // set, as a marker to look for at the offset.
  LayoutSession session = WithProfile("SLUS00747");
  (*session.Table)[0] = 0xA5;
  WriteExecutableTable(session, ".\\CD\\GAME");
  EXPECT_EQ(dir.Read("CD\\GAME")[0x87654], 0xA5);
  EXPECT_FALSE(dir.Exists("CD\\GAME\\.\\CD\\GAME"));
  EXPECT_TRUE(Recorded().boxes.empty());
}

// Adds tables with known contents. The offsets and sizes used below belong to the disc IDs:
// SLUS00747 has 983 entries at 0x87654, SLPS01513 has 49 at 0x2822C.
class ExecutableWriter : public TableWriter {
protected:
  // A table of varied bytes, so that a shifted or partial copy shows.
  static LayoutSession Filled(const char* discId) {
    LayoutSession session = WithProfile(discId);
    // Since 13 is odd, the bytes run through all 256 values before they repeat.
    for (size_t i = 0; i < session.Table->size(); ++i)
      (*session.Table)[i] = uint8_t(0x80 ^ (i * 13));
    return session;
  }
};

TEST_F(ExecutableWriter, CopiesTheWholeTableAtTheProfileOffset) {
  // The 300 bytes after the table show that the tail is kept, as the part before the table must
  // be.
  const Bytes original = Pattern(0x87654 + 983 * 8 + 300, 11);
  dir.Write("CD\\SLUS_007.47", original);
  LayoutSession session = Filled("SLUS00747");
  WriteExecutableTable(session, ".\\CD\\SLUS_007.47");
  const Bytes written = dir.Read("CD\\SLUS_007.47");
  ASSERT_EQ(written.size(), original.size());
  Bytes expected = original;
  std::copy(session.Table->begin(), session.Table->end(), expected.begin() + 0x87654);
  EXPECT_EQ(written, expected);
  EXPECT_TRUE(Recorded().boxes.empty());
}

// A slot that names the executable itself carries the check byte of the executable as written,
// table and all; where that byte is one of those it sums and the others do not cancel, no value
// can be right, and a message says so.
TEST_F(ExecutableWriter, ASlotOfTheExecutableItselfGetsItsCheckByteWithTheTableInIt) {
  const Bytes original = Pattern(5000, 14);
  for (const int32_t offset : {1000, 1017}) {
    SCOPED_TRACE(offset);
    Recorded().Clear();
    dir.Write("CD\\GAME.EXE", original);
    LayoutSession session{};
    session.ListedTable = discrules::TablePlace{offset, 4, discrules::CheckRule::Xor};
    session.Table.emplace(4 * 8, uint8_t(0));
    discrules::PutEntry(session.Table->data(), {5000, 30, 0x5A});
    discrules::PutEntry(session.Table->data() + 8, {7000, 33, 0x66});
    discrules::PutEntry(session.Table->data() + 16, {900, 40, 0x11});
    discrules::PutEntry(session.Table->data() + 24, {0x77, 41, 0x22}); // byte 1024 at offset 1000
    WriteExecutableTable(session, ".\\CD\\GAME.EXE", {{0, ".\\CD\\GAME.EXE"}, {8, ".\\CD\\A.DAT"}});
    const Bytes written = dir.Read("CD\\GAME.EXE");
    const uint8_t own = written[size_t(offset) + 7];
    EXPECT_EQ(written[size_t(offset) + 15], 0x66); // another file's slot stays as measured
    if (offset == 1000) {
      EXPECT_EQ(own, XorEvery512(written));
      EXPECT_NE(own, 0x5A);
      EXPECT_TRUE(Recorded().boxes.empty());
      continue;
    }
    EXPECT_EQ(own, 0x5A);
    ASSERT_EQ(Recorded().boxes.size(), 1u);
    EXPECT_EQ(Recorded().boxes[0].text,
              ".\\CD\\GAME.EXE: the table's entry for this executable cannot carry its check byte, "
              "which lies at byte 1024, a multiple of 512 that the check byte sums: the entry keeps "
              "the check byte of the executable before the table was written");
  }
}

TEST_F(ExecutableWriter, AnExecutableEndingWithTheTableIsLongEnough) {
  // The exact limit: 164396 + 392 = 164788 bytes, so the last table byte is the last byte of the
  // file.
  const Bytes original = Pattern(0x2822C + 49 * 8, 12);
  dir.Write("CD\\SLPS_015.13", original);
  LayoutSession session = Filled("SLPS01513");
  WriteExecutableTable(session, ".\\CD\\SLPS_015.13");
  const Bytes written = dir.Read("CD\\SLPS_015.13");
  EXPECT_TRUE(std::equal(session.Table->begin(), session.Table->end(), written.begin() + 0x2822C));
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(ExecutableWriter, AShortExecutableIsRefusedAndLeftAlone) {
  // One byte below the limit. The refusal has to come before any table byte reaches the file, or
  // the comparison with the original would fail.
  const Bytes original = Pattern(0x2822C + 49 * 8 - 1, 13);
  dir.Write("CD\\SLPS_015.13", original);
  LayoutSession session = Filled("SLPS01513");
  WriteExecutableTable(session, ".\\CD\\SLPS_015.13");
  EXPECT_EQ(dir.Read("CD\\SLPS_015.13"), original);
  ASSERT_EQ(Recorded().boxes.size(), 1u);
  EXPECT_EQ(Recorded().boxes[0],
            (Box{"Vellisk", ".\\CD\\SLPS_015.13 is too short for the file table: 164787 bytes, "
                            "the table ends at 164788"}));
}

TEST_F(ExecutableWriter, WithoutATableTheExecutableComesBackUnchanged) {
  const Bytes original = Pattern(6000, 14);
  struct Case {
    const char* name;
    LayoutSession session;
  };
  // 6000 bytes end well before either offset used above, so the lack of a box also shows that the
  // length is not held against a session without a table.
  Case cases[] = {{"row 0", Filled("UNKNOWN")}, {"before HOL", LayoutSession{}}};
  cases[1].session.ProfileIndex = 14;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("CD\\PSX.EXE", original);
    WriteExecutableTable(c.session, ".\\CD\\PSX.EXE");
    EXPECT_EQ(dir.Read("CD\\PSX.EXE"), original);
  }
  dir.Write("CD\\EMPTY.EXE", Bytes{});
  WriteExecutableTable(cases[0].session, ".\\CD\\EMPTY.EXE");
  EXPECT_TRUE(dir.Exists("CD\\EMPTY.EXE"));
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(ExecutableWriter, AMissingExecutableShowsBothMessages) {
  LayoutSession session = Filled("SLUS00747");
  WriteExecutableTable(session, ".\\CD\\NONE.EXE");
  // The order counts: the failed size query is reported before the failed read. Neither the file
  // nor its folder may be created afterwards.
  const std::vector<Box> expected = {{"Vellisk", "GetSize() Fail!"},
                                     {"Vellisk", "Extract() Fail!"}};
  EXPECT_EQ(Recorded().boxes, expected);
  EXPECT_FALSE(dir.Exists("CD\\NONE.EXE"));
  EXPECT_FALSE(dir.Exists("CD"));
}

} // namespace
} // namespace vellisk
