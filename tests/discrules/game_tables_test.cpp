// The one table of known games, as SetType, IdentifyExecutable and ripcd's table matching read it.
#include "discrules/game_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vellisk::discrules {
namespace {

TEST(GameTables, EachIdentifierSelectsTheRowOfItsTable) {
  // Here row is a position in kProfileTable, not the Number that a ProfileRow carries.
  const struct {
    const char* identifier;
    int32_t row;
    int32_t offset;
    int32_t entries;
  } games[] = {
      {"SAMPLE013196", 3, 0x84E08, 958},   {"SLPS01513", 8, 0x2822C, 49},
      {"SLUS00747", 14, 0x87654, 983},     {"SAMPLE110696", 15, 0x5FC3C, 333},
      {"SAMPLE103097", 16, 0x7DDE4, 555},  {"SLPS00999", 17, 0x658E4, 400},
      {"SLPM80485", 27, 0x84464, 287},     {"SLPS02300", 28, 0x85664, 1319},
      {"SAMPLE_ROCKNEO", 31, 0x5AB38, 89},
  };
  // A new identifier in kDiscIdentifiers fails here until it gets its line in games.
  ASSERT_EQ(std::size(games), std::size(kDiscIdentifiers));
  for (const auto& game : games) {
    SCOPED_TRACE(game.identifier);
    EXPECT_EQ(ProfileIndexOf(game.identifier), game.row);
    const ProfileRow* table = GameTableOf(game.identifier);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table, &kProfileTable[game.row]);
    EXPECT_EQ(table->TableOffset, game.offset);
    EXPECT_EQ(table->EntryCount, game.entries);
  }
}

// Identifiers match whole and by case, so a trailing blank or the boot name's form is unknown. Row
// 0 is an ordinary index whose entry count is 0; the null from GameTableOf is what says there is
// no table.
TEST(GameTables, AnUnknownIdentifierIsRowZeroWithoutATable) {
  for (const char* identifier : {"slus00747", "SLUS00747 ", "SLUS_007.47", "", "PSX"}) {
    SCOPED_TRACE(identifier);
    EXPECT_EQ(ProfileIndexOf(identifier), 0);
    EXPECT_EQ(GameTableOf(identifier), nullptr);
  }
  EXPECT_EQ(kProfileTable[0].EntryCount, 0);
}

TEST(GameTables, ProfileNumbersAreUniqueAndTablesLieInsideAnExecutable) {
  std::set<int32_t> numbers;
  for (const ProfileRow& row : kProfileTable) {
    SCOPED_TRACE(row.Number);
    EXPECT_TRUE(numbers.insert(row.Number).second);
    // A row has both an offset and entries, or neither.
    EXPECT_EQ(row.TableOffset == 0, row.EntryCount == 0);
    // An entry takes 8 bytes. Row 14 ends at 554580 + 983 * 8 = 562444, well below 2097152; the
    // sum is made in 64 bits so that large values cannot wrap.
    EXPECT_LT(int64_t(row.TableOffset) + int64_t(row.EntryCount) * 8, 2 * 1024 * 1024);
  }
}

TEST(GameTables, BootNamesAreKnownExactlyAndGiveTheirIdentifier) {
  EXPECT_EQ(std::size(kSupportedBootNames), 23u);
  for (const char* name : {"SLUS_007.47", "SLPM_800.27", "SLUS_009.23"})
    EXPECT_TRUE(IsSupportedBootName(name)) << name;
  for (const char* name : {"slus_007.47", "SLUS_007.4", "PSX.EXE", ""})
    EXPECT_FALSE(IsSupportedBootName(name)) << name;
  EXPECT_EQ(IdentifierOfBootName("SLUS_007.47"), "SLUS00747");
  EXPECT_EQ(IdentifierOfBootName("SLPS_015.13"), "SLPS01513");
  // Joins the two lookups: the name loses its underscore and dot, and the resulting SLUS00747
  // finds row 14.
  EXPECT_EQ(ProfileIndexOf(IdentifierOfBootName("SLUS_007.47")), 14);
  EXPECT_STREQ(kGenericBootName, "PSX.EXE");
}

} // namespace
} // namespace vellisk::discrules
