/*
 * Finds a region's index from its area word, build option or identifier letter by searching
 * kRegionTable from the top, where the first matching row wins.
 */
#include "discrules/regions.h"

namespace vellisk::discrules {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

template <class Matches> std::optional<int32_t> Find(Matches matches) {
  for (int32_t region = 0; region < kRegionCount; ++region)
    if (matches(kRegionTable[region])) return region;
  return std::nullopt;
}

} // namespace

std::optional<int32_t> RegionOfAreaWord(std::string_view word) {
  return Find([&](const RegionRow& row) { return word == row.areaWord; });
}

std::optional<int32_t> RegionOfOption(std::string_view option) {
  return Find([&](const RegionRow& row) { return option == row.buildOption; });
}

int32_t RegionOfIdentifier(std::string_view identifier) {
  // The third letter exists only from three characters on; a shorter identifier gets region 0, as
  // an unknown letter does.
  if (identifier.size() < 3) return 0;
  const char letter = Upper(identifier[2]);
  return Find([&](const RegionRow& row) { return letter == row.identifierLetter; }).value_or(0);
}

} // namespace vellisk::discrules
