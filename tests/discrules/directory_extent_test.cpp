// A directory's sectors counted as its records are written: whole records in each sector, in the
// order given, the directory's own two records first.
#include "discrules/directory_extent.h"

#include <gtest/gtest.h>

#include <string>

namespace vellisk::discrules {
namespace {

// `count` identifiers of `length` characters.
std::vector<size_t> Repeated(size_t count, size_t length) {
  return std::vector<size_t>(count, length);
}

std::vector<size_t> Join(std::vector<size_t> a, const std::vector<size_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(DirectoryExtent, CountsTheSectorsOfTheRecordsInTheOrderTheyAreWritten) {
  // The demo's root with 56 more files "AFFFFFFFFF00.DAT;1" (18 characters, 66 bytes a record):
  // its folders DATA, MOVIE and SOUND (52 bytes each), SLUS_007.47;1 and SYSTEM.CNF;1 (60).
  const std::vector<size_t> longFiles = Repeated(56, 18);
  const std::vector<size_t> sorted = Join(longFiles, {4, 5, 13, 5, 12});
  const std::vector<size_t> foldersFirst = Join(Join({4, 5, 5}, longFiles), {13, 12});
  // 30 records of 60 bytes and 2 of 76 fill the 1952 bytes after the first two exactly.
  const std::vector<size_t> exact = Join(Repeated(30, 13), Repeated(2, 29));
  std::vector<size_t> overByTwo = exact;
  overByTwo[0] = 15; // 62 bytes: the last record no longer fits and begins the next sector
  const struct {
    const char* what;
    std::vector<size_t> lengths;
    uint32_t sectors;
  } cases[] = {
      {"an empty directory: its own two records", {}, 1},
      {"folders first, as disc.ctl lists them: 28 long names, then 29 and the rest", foldersFirst,
       2},
      {"sorted, as written: the long names before the folders need a third sector", sorted, 3},
      {"records that end exactly at the end of the sector", exact, 1},
      {"two bytes more: the last record spills into the next sector", overByTwo, 2},
      {"32 names of \"NAMEXXXX.EXT;1\", 60 bytes a record", Repeated(32, 12), 1},
      {"one record more than the sector holds", Repeated(33, 12), 2},
      {"the longest file identifiers, 32 characters: 80 bytes", Repeated(24, 32), 1},
      {"and one more of them", Repeated(25, 32), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DirectoryExtentSectors(c.lengths), c.sectors);
  }
}

TEST(DirectoryExtent, ARecordBeginsTheNextSectorOnlyWhenItWouldCrossTheEnd) {
  const struct {
    size_t end, size, offset;
  } cases[] = {
      {0, 48, 0},       {2000, 48, 2000}, {2001, 48, 2048}, {2048, 48, 2048},
      {4095, 48, 4096}, {4047, 48, 4047}, {2047, 1, 2047},  {2047, 2, 2048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes after " << c.end);
    EXPECT_EQ(NextRecordOffset(c.end, c.size), c.offset);
  }
}

} // namespace
} // namespace vellisk::discrules
