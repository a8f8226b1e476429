// What the volume says about the game: the boot executable that SYSTEM.CNF names, the disc
// identifier made of its name, the region, and the entries of the executable's file table matched
// to the files of the volume.
#pragma once
#include "discrules/list_arithmetic.h"
#include "discrules/table_lines.h"
#include "tools/ripcd/volume_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct BootFacts {
  size_t executable = std::string::npos; // entry of the boot executable
  std::string bootName;                  // "SLUS_007.47"
  std::string identifier;                // "SLUS00747"
  int region = 0;                        // 0 Japan, 1 North America, 2 Europe
  std::string note;                      // why no identifier or table, for the summary
};

// SYSTEM.CNF's "BOOT = cdrom:\NAME;1", else PSX.EXE. RipError when the volume has neither: no
// PlayStation disc.
BootFacts FindBoot(const RippedVolume& volume, const std::vector<uint8_t>& systemCnf);

// One slot of the table as the list keeps it: the file it names, or, for an entry that names no
// file of the volume, its values as they stand.
struct TableSlot {
  size_t file = std::string::npos;
  discrules::TableEntry values;
};

struct TableMatch {
  bool present = false; // a table place (a profile's, or one found), and an executable long enough
  bool found = false;   // the place was found by the search: no profile knows the game
  discrules::TablePlace place;
  // From the first slot to the last that holds anything; the slots after it are 0, as UpdateEXE
  // leaves the slots that no line fills.
  std::vector<TableSlot> slots;
  uint32_t named = 0;              // entries with a length that name a file of the volume
  uint32_t strays = 0;             // entries with a length that name none
  uint32_t empty = 0;              // unused entries
  std::vector<std::string> search; // what the search saw and why it took or left a run
  bool applies() const { return named > 0; }
};

// Each entry of the table at `place` is matched to the file that starts at its sector with its
// length; an entry of length 0 to a file of length 0 not yet matched (a stream by its 0xFF check
// byte).
TableMatch MatchTable(const RippedVolume& volume, const discrules::TablePlace& place,
                      const std::vector<uint8_t>& executable);

// The table of a profile of the identifier; nothing present when the game has no profile with a
// table, or an executable too short for it.
TableMatch MatchProfileTable(const RippedVolume& volume, const BootFacts& boot,
                             const std::vector<uint8_t>& executable);

} // namespace vellisk::ripcd
