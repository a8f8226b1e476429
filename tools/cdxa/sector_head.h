// The fixed front of a Mode 2 raw sector: sync field, address header and the doubled sub-header.
#pragma once
#include "tools/cdxa/sector_format.h"

namespace vellisk::cdxa {

// Writes bytes 0 to 23 of a raw sector for disc sector `sector` (0 = the first sector of the data
// track, address 00:02:00).
void WriteSectorHead(uint8_t* raw, uint32_t sector, const Subheader& subheader);

// Writes bytes 0 to 15 only, for a sector whose sub-header comes from elsewhere.
void WriteSyncAndAddress(uint8_t* raw, uint32_t sector);

} // namespace vellisk::cdxa
