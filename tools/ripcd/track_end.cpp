/*
 * Finds how many sectors from the start of a raw image belong to its data track, by reading single
 * sectors and comparing their first twelve bytes with the sync pattern.
 */
#include "tools/ripcd/track_end.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"

#include <cstring>

namespace vellisk::ripcd {

namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

} // namespace

uint32_t DataTrackSectors(uint32_t sectors,
                          const std::function<bool(uint32_t sector, uint8_t* into)>& readSector) {
  uint8_t sector[cdxa::kRawSectorSize];
  const auto isData = [&](uint32_t n) {
    return readSector(n, sector) && std::memcmp(sector, kSync, sizeof(kSync)) == 0;
  };
  if (sectors == 0 || isData(sectors - 1)) return sectors;
  uint32_t data = cdxa::kVolumeDescriptorSector; // the last sector known to be data
  uint32_t other = sectors - 1;                  // the first known to be none
  // With 1000 sectors the first probe is 16 + 983 / 2 = 507; a sector that cannot be read counts
  // as no data.
  while (other - data > 1) {
    const uint32_t middle = data + (other - data) / 2;
    (isData(middle) ? data : other) = middle;
  }
  return other;
}

} // namespace vellisk::ripcd
