// The one region table: each way in (AREA word, buildcd option, disc identifier) reaches the row
// whose system-area file and option the build uses.
#include "discrules/regions.h"

#include <gtest/gtest.h>

#include <string>

namespace vellisk::discrules {
namespace {

// Checks the region table in both directions: a region number gives its system-area file and build
// option, and an AREA word, an option or a disc identifier gives the number back. The second test
// covers input that matches no row. The lower-case sces00001 shows that identifiers match in
// either case, which words and options do not.
TEST(Regions, EveryRowIsReachedFromEachOfItsNames) {
  const struct {
    int32_t region;
    const char* word;
    const char* systemArea;
    const char* option;
    const char* identifier;
  } rows[] = {
      {0, "JP", "LICENSEJ.DAT", "-zjp", "SLPS01513"},
      {1, "NA", "LICENSEA.DAT", "-zus", "SLUS00747"},
      {2, "EU", "LICENSEE.DAT", "-zeu", "sces00001"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_STREQ(RegionOf(row.region).systemAreaFile, row.systemArea);
    EXPECT_STREQ(RegionOf(row.region).buildOption, row.option);
    EXPECT_EQ(RegionOfAreaWord(row.word), row.region);
    EXPECT_EQ(RegionOfOption(row.option), row.region);
    EXPECT_EQ(RegionOfIdentifier(row.identifier), row.region);
  }
}

// The fallback depends on the way in: numbers outside 0 to 2 and unknown identifiers give Japan,
// row 0, while unknown words and options give no region, so a caller can tell a mistyped word from
// JP.
TEST(Regions, WhatNamesNoRegionIsJapanOrNothing) {
  for (const int32_t region : {-1, 3, 100, INT32_MIN})
    EXPECT_STREQ(RegionOf(region).systemAreaFile, "LICENSEJ.DAT") << region;
  for (const char* word : {"na", "XX", "", "N A"}) EXPECT_FALSE(RegionOfAreaWord(word)) << word;
  for (const char* option : {"-zfr", "-ZUS", "zus", ""}) EXPECT_FALSE(RegionOfOption(option));
  for (const char* identifier : {"SL", "PSX", "SAMPLE013196", "SLXS0000"})
    EXPECT_EQ(RegionOfIdentifier(identifier), 0) << identifier;
}

} // namespace
} // namespace vellisk::discrules
