/*
 * Finds the disc's region by searching one sector of the system area for known phrases, and words
 * the disagreement when the identifier gives another. LicenceRegion's optional result is what
 * RegionNote takes first; neither keeps state or throws on a missing licence, which gives an empty
 * result in both.
 */
#include "tools/ripcd/licence_region.h"

#include "discrules/regions.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"

#include <string_view>

namespace vellisk::ripcd {

namespace {

constexpr uint32_t kLicenceSector = 4;

struct LicenceText {
  std::string_view text;
  int region;
};

// What follows "Sony Computer Entertainment " tells the region; the licence splits the word
// of America and Europe over two lines of its text.
constexpr LicenceText kLicenceTexts[] = {
    {"Sony Computer Entertainment Amer", 1},
    {"Sony Computer Entertainment Euro", 2},
    {"Sony Computer Entertainment Inc", 0},
};

} // namespace

std::optional<int> LicenceRegion(const std::vector<uint8_t>& systemArea) {
  // The length alone tells the two layouts apart: sector 4 begins at byte 4 x 2336 = 9344 in the
  // one and at 4 x 2048 = 8192 in the other.
  const size_t sectorSize = systemArea.size() == cdxa::kSystemAreaXaBytes ? cdxa::kXaSectorSize
                                                                          : cdxa::kLogicalBlockSize;
  const size_t begin = kLicenceSector * sectorSize;
  // Keeps the view below inside the vector when the area is short or empty.
  if (systemArea.size() < begin + sectorSize) return std::nullopt;
  const std::string_view sector(reinterpret_cast<const char*>(systemArea.data()) + begin,
                                sectorSize);
  for (const LicenceText& licence : kLicenceTexts)
    if (sector.find(licence.text) != std::string_view::npos) return licence.region;
  return std::nullopt;
}

std::string RegionNote(std::optional<int> licence, int fromIdentifier,
                       const std::string& identifier) {
  if (!licence) return {};
  if (*licence == fromIdentifier) return {};
  return std::string("the licence in the system area is ") +
         discrules::RegionOf(*licence).name + "'s, the identifier " + identifier + " gives " +
         discrules::RegionOf(fromIdentifier).name + ": the rip takes the licence's region";
}

} // namespace vellisk::ripcd
