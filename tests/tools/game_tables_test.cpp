// ripcd stands apart from Vellisk's layers, so it keeps its own copy of two of their tables: the
// file table of each known game and the system-area file of each region. These must not drift.
#include "builder/regions.h"
#include "layout/layout_session.h"
#include "tools/ripcd/game_tables.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace vellisk {
namespace {

TEST(GameTables, EveryIdentifierHasTheTableOfItsProfile) {
  for (const auto& table : ripcd::kGameTables) {
    SCOPED_TRACE(table.identifier);
    LayoutSession session{};
    SetType(session, table.identifier);
    ASSERT_NE(session.ProfileIndex, 0);
    EXPECT_EQ(uint32_t(ProfileTable[session.ProfileIndex].TableOffset), table.offset);
    EXPECT_EQ(uint32_t(ProfileTable[session.ProfileIndex].EntryCount), table.entries);
  }
  EXPECT_EQ(ripcd::GameTableOf("slus00747"), nullptr);
}

TEST(GameTables, RipcdNamesTheSystemAreaFileOfEachRegion) {
  ASSERT_EQ(std::size(ripcd::kRegions), std::size(kRegionTable));
  for (int region = 0; region < 3; ++region)
    EXPECT_STREQ(ripcd::kRegions[region].licenseFile, RegionOf(region).systemAreaFile);
}

} // namespace
} // namespace vellisk
