// What the volume says about the game: the boot executable that SYSTEM.CNF names, the disc
// identifier made of its name, the region, and the entries of the executable's file table matched
// to the files of the volume.
#pragma once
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

struct TableMatch {
  bool present = false; // a profile with a table, and an executable long enough for it
  uint32_t offset = 0;
  uint32_t entries = 0;
  std::vector<size_t> order; // the files its entries name, in the table's order
  uint32_t named = 0;        // entries with a length that name a file of the volume
  uint32_t strays = 0;       // entries with a length that name none
  uint32_t empty = 0;        // unused entries
  bool applies() const { return named > 0; }
};

// Each entry is matched to the file that starts at its sector with its length; an entry of
// length 0 to a file of length 0 not yet matched (a stream by its 0xFF check byte).
TableMatch MatchTable(const RippedVolume& volume, const BootFacts& boot,
                      const std::vector<uint8_t>& executable);

} // namespace vellisk::ripcd
