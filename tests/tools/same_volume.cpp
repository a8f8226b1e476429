/*
 * Looks up each path of the original's listing in the rebuilt image, compares the two entries, and
 * reads raw sectors only when both extents agree.
 */
#include "tests/tools/same_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

namespace vellisk::testing {

namespace {

bool SameSectors(const RawDisc& a, const RawDisc& b, uint32_t first, uint32_t count) {
  // A range past the end of either image counts as a difference and is never read.
  if (size_t(first) + count > a.sectors() || size_t(first) + count > b.sectors()) return false;
  return std::equal(a.Sector(first), a.Sector(first) + size_t(count) * 2352, b.Sector(first));
}

} // namespace

void ExpectSameVolume(const RawDisc& original, const RawDisc& rebuilt) {
  const auto entries = original.List();
  ASSERT_FALSE(entries.empty());
  for (const DiscEntry& entry : entries) {
    SCOPED_TRACE(entry.path);
    const DiscEntry* again = rebuilt.Find(entry.path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->start, entry.start);
    EXPECT_EQ(again->size, entry.size);
    EXPECT_EQ(again->xaAttributes, entry.xaAttributes);
    if (entry.isDirectory || entry.size == 0 || again->start != entry.start ||
        again->size != entry.size)
      continue;
    // Rounds up to whole sectors of 2048 data bytes: a size of 2049 compares 2 sectors.
    EXPECT_TRUE(SameSectors(original, rebuilt, entry.start, (entry.size + 2047) / 2048));
  }
  // With every original path found above, an equal count rules out additional entries.
  EXPECT_EQ(rebuilt.List().size(), entries.size());
  EXPECT_TRUE(SameSectors(original, rebuilt, 0, 16)) << "the system area";
}

} // namespace vellisk::testing
