// The file table of a game that no profile knows, found in its boot executable: a run of 8-byte
// entries (discrules' TableEntry) whose sector, length and check byte are those of the volume's
// files, the check byte by one of the rules a TABLE line can name. A run is taken only when it
// is long (kShortestTable files at least, more entries naming files than naming none) and no
// other run names as many files; anything else is said and nothing is guessed.
#pragma once
#include "tools/ripcd/boot_file.h"
#include "tools/ripcd/list_plan.h"
#include "tools/ripcd/volume_reader.h"

#include <cstdint>
#include <vector>

namespace vellisk::ripcd {

// Fewer entries could name files by chance, or be a few places the program keeps apart.
inline constexpr uint32_t kShortestTable = 3;
// Slots between two that name files before a run counts as ended: unused and stray entries.
inline constexpr uint32_t kLongestGap = 32;

// The table found, matched as MatchTable matches it (`found` set, `search` saying where and
// why); nothing present, `search` saying what was seen, when no run can be taken.
TableMatch FindTable(const RippedVolume& volume, const std::vector<RippedFile>& ripped,
                     const BootFacts& boot, const std::vector<uint8_t>& executable);

} // namespace vellisk::ripcd
