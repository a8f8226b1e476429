// The TABLE and ENTRY lines: what each reading takes, what it refuses and why, and that the lines
// ripcd writes read back as the values they were written from.
#include "discrules/table_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vellisk::discrules {
namespace {

// Checks the readers and writers of TABLE and ENTRY lines against each other and against fixed
// texts. Words splits a line at blanks, because the readers take a list of words without the
// keyword. A reading carries either a value and an empty problem or no value and a message that
// repeats the line. The last test covers how the check rule chooses an entry's check byte.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(TableLines, ATableLineGivesItsPlaceOrSaysWhyNot) {
  struct Case {
    const char* arguments;
    // Empty for a refused line, so the comparison also proves that no partly read place is
    // returned.
    std::optional<TablePlace> place;
    const char* problem;
  };
  // An entry takes 8 bytes and the table's end must fit in 31 bits: 2147483639 + 8 = 2147483647 is
  // taken, 2147483640 + 8 is refused. That refusal blames the count, since the offset alone is
  // valid. Without a third word the rule is Xor. Hex prefix and digits may be in either case, but
  // the rule word may not.
  const Case cases[] = {
      {"0x87654 983", TablePlace{0x87654, 983, CheckRule::Xor}, ""},
      {"0X1a2B 7 ZERO", TablePlace{0x1A2B, 7, CheckRule::Zero}, ""},
      {"4096 12 XOR", TablePlace{4096, 12, CheckRule::Xor}, ""},
      {"0 1", TablePlace{0, 1, CheckRule::Xor}, ""},
      // the last entry's last byte at offset 2^31 - 1
      {"2147483639 1", TablePlace{2147483639, 1, CheckRule::Xor}, ""},
      {"", std::nullopt,
       "TABLE: TABLE needs the table's byte offset in the executable and its count of entries"},
      {"0x100", std::nullopt,
       "TABLE 0x100: TABLE needs the table's byte offset in the executable and its count of "
       "entries"},
      {"0x100 x", std::nullopt,
       "TABLE 0x100 x: x is no count of entries that a table at this offset can hold"},
      {"0x100 0", std::nullopt,
       "TABLE 0x100 0: 0 is no count of entries that a table at this offset can hold"},
      {"2147483640 1", std::nullopt,
       "TABLE 2147483640 1: 1 is no count of entries that a table at this offset can hold"},
      {"-8 3", std::nullopt, "TABLE -8 3: -8 is no byte offset of 31 bits"},
      {"2147483648 3", std::nullopt, "TABLE 2147483648 3: 2147483648 is no byte offset of 31 bits"},
      {"12abc 3", std::nullopt, "TABLE 12abc 3: 12abc is no byte offset of 31 bits"},
      {"0x 3", std::nullopt, "TABLE 0x 3: 0x is no byte offset of 31 bits"},
      {"0x100 3 xor", std::nullopt, "TABLE 0x100 3 xor: xor is no check-byte rule (XOR or ZERO)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TableLineReading reading = ReadTableLine(Words(c.arguments));
    EXPECT_EQ(reading.place, c.place);
    EXPECT_EQ(reading.problem, c.problem);
  }
}

TEST(TableLines, AnEntryLineGivesItsValuesOrSaysWhyNot) {
  struct Case {
    const char* arguments;
    bool read;
    // Compared only when the line is expected to be read; refused cases leave it at its defaults.
    TableEntry entry;
    const char* problem;
  };
  // The second row holds the largest value of each field, 32, 24 and 8 bits wide, and the refused
  // rows go one past each of them. Decimal and hex are both taken for the check byte.
  const Case cases[] = {
      {"70001 29 0x5A", true, {70001, 29, 0x5A}, ""},
      {"4294967295 16777215 255", true, {0xFFFFFFFF, 0xFFFFFF, 0xFF}, ""},
      {"0 0 0", true, {0, 0, 0}, ""},
      {"5 6", false, {}, "ENTRY 5 6: ENTRY needs the entry's length, sector and check byte"},
      {"4294967296 1 0", false, {}, "ENTRY 4294967296 1 0: 4294967296 is no length of 32 bits"},
      {"5 16777216 0", false, {}, "ENTRY 5 16777216 0: 16777216 is no sector of 24 bits"},
      {"5 6 0x100", false, {}, "ENTRY 5 6 0x100: 0x100 is no check byte"},
      {"5 6 -1", false, {}, "ENTRY 5 6 -1: -1 is no check byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const EntryLineReading reading = ReadEntryLine(Words(c.arguments));
    // Must stop the test on a mismatch, because the block below dereferences the entry.
    ASSERT_EQ(reading.entry.has_value(), c.read);
    if (c.read) {
      EXPECT_EQ(reading.entry->length, c.entry.length);
      EXPECT_EQ(reading.entry->sector, c.entry.sector);
      EXPECT_EQ(reading.entry->check, c.entry.check);
    }
    EXPECT_EQ(reading.problem, c.problem);
  }
}

TEST(TableLines, WrittenLinesReadBackAsTheirValues) {
  for (const TablePlace& place :
       {TablePlace{0x87654, 983, CheckRule::Xor}, TablePlace{0, 1, CheckRule::Zero}}) {
    const std::vector<std::string> words = Words(TableLine(place));
    ASSERT_EQ(words.front(), "TABLE");
    // Skips the keyword, which the reader does not expect among its arguments.
    EXPECT_EQ(ReadTableLine({words.begin() + 1, words.end()}).place, place);
  }
  EXPECT_EQ(TableLine({0x87654, 983, CheckRule::Xor}), "TABLE 0x87654 983 XOR");
  const TableEntry entry{70001, 0xABCDEF, 0xC3};
  // Length and sector are written in decimal and the check byte in hex: 0xABCDEF becomes 11259375.
  EXPECT_EQ(EntryLine(entry), "ENTRY 70001 11259375 0xC3");
  const std::vector<std::string> words = Words(EntryLine(entry));
  const EntryLineReading back = ReadEntryLine({words.begin() + 1, words.end()});
  ASSERT_TRUE(back.entry);
  EXPECT_EQ(back.entry->length, entry.length);
  EXPECT_EQ(back.entry->sector, entry.sector);
  EXPECT_EQ(back.entry->check, entry.check);
}

// Under Xor the computed byte 0x77 is kept unless the flag is set, which puts kStreamCheckByte in
// its place. Zero overrides both and gives 0.
TEST(TableLines, TheCheckRuleDecidesByte7) {
  EXPECT_EQ(CheckByteUnder(CheckRule::Xor, false, 0x77), 0x77);
  EXPECT_EQ(CheckByteUnder(CheckRule::Xor, true, 0x77), kStreamCheckByte);
  EXPECT_EQ(CheckByteUnder(CheckRule::Zero, false, 0x77), 0);
  EXPECT_EQ(CheckByteUnder(CheckRule::Zero, true, 0x77), 0);
  // Picks the profile by index, so a row inserted before it in kProfileTable would make this check
  // fail.
  EXPECT_EQ(PlaceOfProfile(kProfileTable[14]), (TablePlace{0x87654, 983, CheckRule::Xor}));
}

} // namespace
} // namespace vellisk::discrules
