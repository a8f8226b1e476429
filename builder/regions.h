// What each region means to the disc build: the system-area file of disc.ctl and the region option
// of buildcd. Region is 0 Japan, 1 North America, 2 Europe.
#pragma once
#include <cstdint>

namespace vellisk {

struct RegionRow {
  const char* systemAreaFile; // inside the folder "LICENSE" of buildcd's working directory
  const char* buildOption;
};

inline constexpr RegionRow kRegionTable[] = {
    {"LICENSEJ.DAT", "-zjp"},
    {"LICENSEA.DAT", "-zus"},
    {"LICENSEE.DAT", "-zeu"},
};

// SetArea leaves only 0, 1 or 2; any other value is read as Japan rather than past the table.
inline const RegionRow& RegionOf(int32_t region) {
  return region >= 1 && region <= 2 ? kRegionTable[region] : kRegionTable[0];
}

} // namespace vellisk
