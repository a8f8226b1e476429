// The three regions of a PlayStation disc and what each means to the build: the word that
// chooses it in batch mode (AREA), the system-area file of disc.ctl, buildcd's region option, and
// the letter that marks it in a disc identifier (SLUS, SCES, SLPS ...). Region is the index:
// 0 Japan, 1 North America, 2 Europe.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vellisk::discrules {

struct RegionRow {
  const char* areaWord;       // batch mode's AREA argument, upper case
  const char* systemAreaFile; // inside the folder "LICENSE" of buildcd's working directory
  const char* buildOption;    // buildcd -zjp | -zus | -zeu
  const char* name;
  char identifierLetter; // the third letter of a disc identifier
};

inline constexpr RegionRow kRegionTable[] = {
    {"JP", "LICENSEJ.DAT", "-zjp", "Japan", 'P'},
    {"NA", "LICENSEA.DAT", "-zus", "North America", 'U'},
    {"EU", "LICENSEE.DAT", "-zeu", "Europe", 'E'},
};
inline constexpr int32_t kRegionCount = 3;

// The area time that batch mode's BUILD applies before it builds the disc.
inline constexpr const char* kBuildAreaTime = "00:24:00";

// SetArea leaves only 0, 1 or 2; any other value is read as Japan rather than past the table.
inline const RegionRow& RegionOf(int32_t region) {
  return region >= 1 && region < kRegionCount ? kRegionTable[region] : kRegionTable[0];
}

// The region an AREA word names (compared exactly; batch mode upper-cases its copy first).
std::optional<int32_t> RegionOfAreaWord(std::string_view word);

// The region of a buildcd option ("-zus").
std::optional<int32_t> RegionOfOption(std::string_view option);

// The region of a disc identifier by its third letter in any case ("SLUS00747" is North
// America); Japan when the letter names none.
int32_t RegionOfIdentifier(std::string_view identifier);

} // namespace vellisk::discrules
