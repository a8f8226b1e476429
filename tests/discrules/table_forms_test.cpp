#include "discrules/table_forms.h"

#include <gtest/gtest.h>

namespace vellisk::discrules {
namespace {

TableForm FormOf(std::vector<std::string> words) {
  const TableFormReading reading = ReadTableAtLine(words);
  EXPECT_TRUE(reading.form) << reading.problem;
  return reading.form.value_or(TableForm{});
}

// Each start form holds sector 58,066 (12:54:16 from sector 0, 12:56:16 with the lead-in's 150
// frames) in its own bytes, and reads back the same sector; the bytes around it stay.
TEST(TableForms, EachStartFormWritesAndReadsTheSector) {
  const struct {
    const char* field;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"LE32@1", {0xD2, 0xE2, 0x00, 0x00}}, {"LE24@1", {0xD2, 0xE2, 0x00}},
      {"BE32@1", {0x00, 0x00, 0xE2, 0xD2}}, {"BCD@1", {0x12, 0x54, 0x16}},
      {"BCD150@1", {0x12, 0x56, 0x16}},     {"MSF@1", {12, 54, 16}},
      {"MSF150@1", {12, 56, 16}},
  };
  constexpr uint32_t kSector = 12 * 4500 + 54 * 75 + 16;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const TableForm form = FormOf({"X", "0", "1", "8", c.field});
    std::vector<uint8_t> entry(8, 0xAA);
    PutFormEntry(form, entry.data(), {kSector, 5000, 0x42, false});
    std::vector<uint8_t> expected(8, 0xAA);
    std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + 1);
    EXPECT_EQ(entry, expected);
    EXPECT_EQ(GetFormEntry(form, entry.data()).sector, kSector);
  }
}

// A length in bytes, in sectors of 2048 or of 2336 (rounded up), or none; the check byte by the
// XOR rule (0xFF for a stream, 0 for an empty file) or 0.
TEST(TableForms, LengthsAndCheckBytesTakeTheirFormsUnits) {
  const struct {
    const char* length;
    const char* check;
    FormValues values;
    uint32_t field;
    uint8_t checkByte;
  } cases[] = {
      {"BYTES@4", "XOR@8", {10, 4097, 0x42, false}, 4097, 0x42},
      {"SECTORS@4", "XOR@8", {10, 4097, 0x42, false}, 3, 0x42},
      {"SECTORS@4", "XOR@8", {10, 4096, 0x42, false}, 2, 0x42},
      {"STREAM@4", "XOR@8", {10, 45 * 2336, 0x42, true}, 45, 0xFF},
      {"STREAM@4", "XOR@8", {10, 45 * 2336 + 1, 0x42, true}, 46, 0xFF},
      {"BYTES@4", "XOR@8", {10, 0, 0x42, true}, 0, 0},
      {"BYTES@4", "ZERO@8", {10, 77, 0x42, false}, 77, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.length) + " " + c.check + " " + std::to_string(c.values.length));
    const TableForm form = FormOf({"X", "0", "1", "12", "LE32@0", c.length, c.check});
    std::vector<uint8_t> entry(12, 0xAA);
    PutFormEntry(form, entry.data(), c.values);
    const FormReading read = GetFormEntry(form, entry.data());
    EXPECT_EQ(read.length, c.field);
    EXPECT_EQ(read.check, c.checkByte);
    EXPECT_EQ(entry[9], 0xAA); // kept
  }
  // Without a length or check field only the start is written.
  const TableForm bare = FormOf({"X", "0", "1", "6", "LE24@3"});
  std::vector<uint8_t> entry(6, 0xAA);
  PutFormEntry(bare, entry.data(), {0x10203, 999, 0x42, false});
  EXPECT_EQ(entry, (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0x03, 0x02, 0x01}));
}

TEST(TableForms, TheCountOrTheEndMarkerGivesTheEntries) {
  std::vector<uint8_t> file(100, 0);
  file[10 + 3 * 6] = 0xFF; // the fourth entry of 6 bytes from byte 10 begins FF FF
  file[10 + 3 * 6 + 1] = 0xFF;
  EXPECT_EQ(EntriesIn(FormOf({"X", "10", "END=FFFF", "6", "LE32@0"}), file), 3u);
  EXPECT_EQ(EntriesIn(FormOf({"X", "10", "END=FFFE", "6", "LE32@0"}), file), 15u); // all that fit
  EXPECT_EQ(EntriesIn(FormOf({"X", "10", "4", "6", "LE32@0"}), file), 4u);
  EXPECT_EQ(EntriesIn(FormOf({"X", "90", "4", "6", "LE32@0"}), file), 1u); // the rest ends past it
}

TEST(TableForms, ALineThatCannotBeReadSaysWhy) {
  const struct {
    std::vector<std::string> words;
    const char* problem;
  } cases[] = {
      {{"X", "0", "1", "8"}, "TABLEAT X 0 1 8: TABLEAT needs the file, the offset"},
      {{"X", "y", "1", "8", "LE32@0"}, ": y is no byte offset of 31 bits"},
      {{"X", "0", "0", "8", "LE32@0"}, ": 0 is no count of entries"},
      {{"X", "0", "END=F", "8", "LE32@0"}, ": END=F is no end marker"},
      {{"X", "0", "END=FFFF", "1", "LE24@0"}, ": END=FFFF is longer than an entry of 1 bytes"},
      {{"X", "0", "1", "0", "LE32@0"}, ": 0 is no stride"},
      {{"X", "0", "1", "8", "LE16@0"}, ": LE16@0 is no field (FORM@BYTE)"},
      {{"X", "0", "1", "8", "LE32"}, ": LE32 is no field (FORM@BYTE)"},
      {{"X", "0", "1", "8", "LE32@6"}, ": LE32@6 ends past the entry's 8 bytes"},
      {{"X", "0", "1", "8", "LE32@0", "BYTES@2"}, ": BYTES@2 overlaps another field"},
      {{"X", "0", "1", "8", "LE32@0", "BCD@4"}, ": BCD@4: a second start field"},
      {{"X", "0", "1", "8", "BYTES@0", "ZERO@7"}, ": no start field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const TableFormReading reading = ReadTableAtLine(c.words);
    EXPECT_FALSE(reading.form);
    EXPECT_NE(reading.problem.find(c.problem), std::string::npos) << reading.problem;
  }
}

} // namespace
} // namespace vellisk::discrules
