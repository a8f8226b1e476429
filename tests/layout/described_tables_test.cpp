// Tables that TABLEAT lines describe, in data files and in the executable, written by the file
// list's pass: each entry where the list places its file, each check byte of the file as the
// image holds it, the writes in an order that keeps every check byte true.
#include "layout/described_tables.h"

#include "discrules/list_arithmetic.h"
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

using testing::Bytes;
using testing::ListOf;
using testing::Pattern;
using testing::Recorded;
using testing::Slice;
using testing::TempFolder;
using testing::XorEvery512;

uint32_t Little32(const Bytes& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

uint8_t Bcd(uint32_t value) { return uint8_t((value / 10) << 4 | value % 10); }

class DescribedTables : public testing::FileListFixture {
protected:
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& box : Recorded().boxes) texts.push_back(box.text);
    return texts;
  }
};

// Two tables in data files and the executable's: INDEX.BIN's (check bytes, bytes kept, 32-bit
// sectors, byte lengths) names its files by NAMES lines; B.DAT's (BCD disc addresses with the
// 150 frames, lengths in sectors, up to an end marker) names the FILE lines after it. B.DAT is
// written first, INDEX.BIN after it (its check byte of B.DAT sums B's new bytes), the
// executable last (its check bytes sum both). Both tables begin at byte 0, which the check
// byte sums, so a write out of order leaves a check byte that differs.
TEST_F(DescribedTables, EveryTableNamesWhereTheListPlacesItsFilesInAnOrderThatKeepsChecksTrue) {
  const Bytes exe = Pattern(0x100 + 4 * 8 + 16, 0x31);
  dir.Write("CD\\GAME.EXE", exe);
  const Bytes index = Pattern(600, 0x41);
  dir.Write("CD\\INDEX.BIN", index);
  dir.Write("CD\\A.DAT", Pattern(5000, 0x51)); // three sectors: grown from one
  Bytes b = Pattern(3000, 0x61);
  std::fill_n(b.begin() + 4 * 8, 3, 0xFF); // the fifth entry is the end marker
  // B.DAT's table names B.DAT too, but it has no check byte: it covers no file.
  dir.Write("CD\\B.DAT", b);
  dir.Write("CD\\VOICE.STR", Pattern(10 * 2336, 0x71));

  Run(ListOf({"HOL SLES12345", "TABLE 0x100 4", "SADR 100",
              "TABLEAT .\\CD\\INDEX.BIN 0 3 12 XOR@0 LE32@4 BYTES@8", "NAMES .\\CD\\A.DAT",
              "NAMES .\\CD\\B.DAT", "NAMES .\\CD\\VOICE.STR",
              "TABLEAT .\\CD\\B.DAT 0 END=FFFFFF 8 BCD150@0 SECTORS@3", "FILE .\\CD\\INDEX.BIN",
              "FILE .\\CD\\A.DAT", "FILE .\\CD\\B.DAT", "FILE .\\CD\\VOICE.STR",
              "EXE .\\CD\\GAME.EXE"}));
  EXPECT_TRUE(Texts().empty()) << ::testing::PrintToString(Texts());

  const Bytes indexNow = dir.Read("CD\\INDEX.BIN"), bNow = dir.Read("CD\\B.DAT");
  const Bytes aNow = dir.Read("CD\\A.DAT"), voice = dir.Read("CD\\VOICE.STR");
  EXPECT_EQ(aNow, Pattern(5000, 0x51));
  const struct {
    const char* name;
    uint32_t sector;
    const Bytes& bytes;
  } files[] = {{"INDEX.BIN", 100, indexNow}, {"A.DAT", 101, aNow}, {"B.DAT", 104, bNow},
               {"VOICE.STR", 106, voice}};

  // INDEX.BIN: A, B, VOICE; bytes 1-3 of each entry are kept, and so is all after the table.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(files[i + 1].name);
    const size_t at = 12 * i;
    EXPECT_EQ(Slice(indexNow, at + 1, 3), Slice(index, at + 1, 3));
    EXPECT_EQ(Little32(indexNow, at + 4), files[i + 1].sector);
    EXPECT_EQ(Little32(indexNow, at + 8), files[i + 1].bytes.size());
    EXPECT_EQ(indexNow[at], i == 2 ? 0xFF : XorEvery512(files[i + 1].bytes));
  }
  EXPECT_EQ(Slice(indexNow, 36, index.size() - 36), Slice(index, 36, index.size() - 36));
  // B.DAT: every file at 00:02:00 past its sector, in BCD; its sectors; byte 7 kept; the marker.
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(files[i].name);
    const size_t at = 8 * i;
    const uint32_t frames = files[i].sector + 150;
    EXPECT_EQ(Slice(bNow, at, 3), (Bytes{Bcd(frames / 4500), Bcd(frames / 75 % 60), Bcd(frames % 75)}));
    EXPECT_EQ(Little32(bNow, at + 3), (files[i].bytes.size() + 2047) / 2048);
    EXPECT_EQ(bNow[at + 7], b[at + 7]);
  }
  EXPECT_EQ(Slice(bNow, 32, b.size() - 32), Slice(b, 32, b.size() - 32));
  // The executable: every check byte of the file as written, tables and all.
  const Bytes exeNow = dir.Read("CD\\GAME.EXE");
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(files[i].name);
    const discrules::TableEntry entry = discrules::GetEntry(exeNow.data() + 0x100 + 8 * i);
    EXPECT_EQ(entry.sector, files[i].sector);
    EXPECT_EQ(entry.length, files[i].bytes.size());
    EXPECT_EQ(entry.check, i == 3 ? 0xFF : XorEvery512(files[i].bytes));
  }
}

// Tables that sum each other's files cannot all be true: refused, naming the files, none written;
// so is a table whose check bytes sum its own file. The executable's table is written all the same.
TEST_F(DescribedTables, TablesThatCoverEachOthersFilesAreRefusedNamingThem) {
  const Bytes a = Pattern(3000, 1), b = Pattern(3000, 2), c = Pattern(3000, 3);
  dir.Write("CD\\A.DAT", a);
  dir.Write("CD\\B.DAT", b);
  dir.Write("CD\\C.DAT", c);
  for (const bool self : {false, true}) {
    SCOPED_TRACE(self);
    Recorded().Clear();
    if (self)
      Run(ListOf({"SADR 100", "TABLEAT .\\CD\\C.DAT 0 2 8 LE24@0 XOR@3", "FILE .\\CD\\A.DAT",
                  "FILE .\\CD\\C.DAT"}));
    else
      Run(ListOf({"SADR 100", "TABLEAT .\\CD\\A.DAT 0 1 8 LE32@0 XOR@4", "NAMES .\\CD\\B.DAT",
                  "TABLEAT .\\CD\\B.DAT 0 1 8 LE32@0 XOR@4", "NAMES .\\CD\\A.DAT",
                  "FILE .\\CD\\A.DAT", "FILE .\\CD\\B.DAT"}));
    EXPECT_EQ(dir.Read("CD\\A.DAT"), a);
    EXPECT_EQ(dir.Read("CD\\B.DAT"), b);
    EXPECT_EQ(dir.Read("CD\\C.DAT"), c);
    const std::string files = self ? ".\\CD\\C.DAT" : ".\\CD\\A.DAT, .\\CD\\B.DAT";
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "The tables in " + files +
                           " sum each other's files in their check bytes, so no order of writing "
                           "them leaves every check byte true; none of them is written"});
  }
}

// A line that cannot be read is named by its number and changes nothing; so is what a table
// cannot be given. An entry of "NAMES -" stays as it is.
TEST_F(DescribedTables, WhatALineCannotDoIsSaidWithItsNumber) {
  const Bytes a = Pattern(3000, 1);
  dir.Write("CD\\A.DAT", a);
  dir.Write("CD\\SHORT.DAT", Pattern(10, 2));
  Run(ListOf({"SADR 100", "NAMES .\\CD\\A.DAT", "TABLEAT .\\CD\\A.DAT 0 1 8 LE16@0",
              "TABLEAT .\\CD\\SHORT.DAT 8 1 8 LE32@0", "TABLEAT .\\CD\\NONE.DAT 0 1 8 LE32@0",
              "TABLEAT .\\CD\\A.DAT 0 3 8 LE32@0", "NAMES .\\CD\\ELSEWHERE.DAT",
              "NAMES -", "NAMES .\\CD\\A.DAT", "NAMES .\\CD\\A.DAT", "FILE .\\CD\\A.DAT"}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "line 2: NAMES .\\CD\\A.DAT: no TABLEAT line before it describes a table; "
                         "the line is ignored",
                         "line 3: TABLEAT .\\CD\\A.DAT 0 1 8 LE16@0: LE16@0 is no field "
                         "(FORM@BYTE); the line is ignored",
                         "line 4: TABLEAT .\\CD\\SHORT.DAT: the file holds 10 bytes, the table's "
                         "first entry ends at 16; its table is not written",
                         "line 5: TABLEAT .\\CD\\NONE.DAT: the file cannot be read; its table is "
                         "not written",
                         "line 6: TABLEAT .\\CD\\A.DAT: 4 files named, the table holds 3 entries; "
                         "the others are left out",
                         "line 6: TABLEAT .\\CD\\A.DAT: entry 0 names .\\CD\\ELSEWHERE.DAT, which "
                         "no FILE or DIR line of the list places; the entry is left as it was"}));
  Bytes expected = a; // entry 1 (NAMES -) kept as it stands
  expected[16] = 100; // entry 2: A.DAT at sector 100
  std::fill_n(expected.begin() + 17, 3, 0);
  EXPECT_EQ(dir.Read("CD\\A.DAT"), expected);
  EXPECT_EQ(dir.Read("CD\\SHORT.DAT"), Pattern(10, 2));
}

} // namespace
} // namespace vellisk
