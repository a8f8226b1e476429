// The games whose boot executable carries a table of its files, by disc identifier: where the
// table lies in the executable and how many 8-byte entries it holds (length, 24-bit start sector,
// check byte). Vellisk's profiles and regions give the same rows; a test holds them together.
#pragma once
#include <cstdint>
#include <string>

namespace vellisk::ripcd {

struct GameTable {
  const char* identifier;
  uint32_t offset;
  uint32_t entries;
};

inline constexpr GameTable kGameTables[] = {
    {"SAMPLE013196", 0x84E08, 958}, {"SLPS01513", 0x2822C, 49},     {"SLUS00747", 0x87654, 983},
    {"SAMPLE110696", 0x5FC3C, 333}, {"SAMPLE103097", 0x7DDE4, 555}, {"SLPS00999", 0x658E4, 400},
    {"SLPM80485", 0x84464, 287},    {"SLPS02300", 0x85664, 1319},   {"SAMPLE_ROCKNEO", 0x5AB38, 89},
};

// Each region (0 Japan, 1 North America, 2 Europe): the system-area file that its build takes
// from the folder LICENSE, and the word that selects it in batch mode (AREA).
struct RegionNames {
  const char* licenseFile;
  const char* areaWord;
  const char* name;
};

inline constexpr RegionNames kRegions[] = {{"LICENSEJ.DAT", "JP", "Japan"},
                                           {"LICENSEA.DAT", "NA", "North America"},
                                           {"LICENSEE.DAT", "EU", "Europe"}};

inline const GameTable* GameTableOf(const std::string& identifier) {
  for (const auto& table : kGameTables)
    if (identifier == table.identifier) return &table;
  return nullptr;
}

} // namespace vellisk::ripcd
