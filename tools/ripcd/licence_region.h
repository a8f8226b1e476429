// The region that a disc's licence names: the text in sector 4 of the system area ("Sony
// Computer Entertainment Inc." on a Japanese disc, "... Amer ica" on an American one, "... Euro
// pe" on a European one). That text, not the boot file's name, is what the console checks.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// `systemArea` as the LICENSE file holds it: 12 sectors of 2336 bytes or 16 blocks of 2048.
// The region (0 Japan, 1 North America, 2 Europe), or nothing when sector 4 holds no licence text.
std::optional<int> LicenceRegion(const std::vector<uint8_t>& systemArea);

// The summary's word on the region: empty when the licence and the identifier agree, else
// what each says and which one the rip takes.
std::string RegionNote(std::optional<int> licence, int fromIdentifier,
                       const std::string& identifier);

} // namespace vellisk::ripcd
