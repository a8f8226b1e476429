// Where the data track of a raw .bin without a cue sheet ends. Every sector of a data track, its
// pauses and gaps included, begins with the sync field; an audio track that follows holds samples
// and no sync field, so the track is the run of sectors from the start that carry one.
#pragma once
#include <cstdint>
#include <functional>

namespace vellisk::ripcd {

// `readSector` reads the 2352 bytes of a sector of the file (false when it cannot). Sector 16,
// the volume descriptor, is known to be data. The first sector without a sync field, found by
// halving (the track is a run from the start), or `sectors` when the last one holds one.
uint32_t DataTrackSectors(uint32_t sectors,
                          const std::function<bool(uint32_t sector, uint8_t* into)>& readSector);

} // namespace vellisk::ripcd
