// How long a disc may be: what its addresses can carry, and what a recordable disc holds.
#pragma once
#include "tools/buildcd/description.h"
#include "tools/cdxa/image_file.h"

#include <cstdint>
#include <string>

namespace vellisk::buildcd {

// The data track's sectors after its volume of `volumeSectors`: the track's Empty sectors, then
// its PostGap; or, where a rip kept the original's track length (kept_layout.h), as many empty
// sectors as keep that length moved by what the volume grew or shrank.
struct TrackTail {
  uint32_t empty = 0;
  uint32_t postGap = 0;
  uint64_t total() const { return uint64_t(empty) + postGap; }
};
TrackTail DataTrackTail(const DiscDescription& disc, uint32_t volumeSectors);

// Refuses, naming the Track line, a disc whose track (from 00:02:00, behind the pause) and
// lead-out reach past 99:59:74, the last address that two BCD minute digits carry. The lead-out
// always needs its start, so a disc without a LeadOut block still counts one sector of it. The
// audio tracks (`audioSectors`, with their pregaps and postgaps) stand between track and lead-out.
void CheckDiscAddresses(const DiscDescription& disc, uint32_t volumeSectors,
                        uint64_t audioSectors = 0);

// Empty, or the warning for a disc whose track runs past the 80 minutes (360,000 sectors of disc
// time, the pause included, every track counted) that the longest recordable discs hold; such a
// disc is still built.
std::string LengthWarning(const cdxa::ImageFacts& facts);

} // namespace vellisk::buildcd
