/*
 * Measures a disc in sectors, turns counts into disc times for messages, and holds a hard limit
 * that stops the build and a soft one that only yields a warning text. DataTrackTail alone decides
 * what follows the volume, so the address check and the code that makes the sectors agree on the
 * track's length. Sums are kept in 64 bits, so large counts cannot wrap below a limit.
 */
#include "tools/buildcd/disc_capacity.h"

#include "tools/buildcd/kept_layout.h"
#include "tools/cdxa/sector_format.h"

#include <algorithm>
#include <cstdio>

namespace vellisk::buildcd {

namespace {

// Disc time of a sector count from 00:00:00; minutes past 99 are shown as they would fall.
std::string TimeText(uint64_t sectors) {
  // For example, 360000 sectors give 80:00:00. Two digits are a minimum width, and the buffer has
  // room for the minutes of any 64-bit count.
  char text[32];
  std::snprintf(text, sizeof(text), "%02llu:%02llu:%02llu",
                static_cast<unsigned long long>(sectors / cdxa::kSectorsPerMinute),
                static_cast<unsigned long long>(sectors / cdxa::kSectorsPerSecond % 60),
                static_cast<unsigned long long>(sectors % cdxa::kSectorsPerSecond));
  return text;
}

} // namespace

TrackTail DataTrackTail(const DiscDescription& disc, uint32_t volumeSectors) {
  if (disc.volume.kept) {
    const std::optional<uint32_t> kept = KeptTrackSectors(*disc.volume.kept, volumeSectors);
    // The subtraction cannot wrap, because KeptTrackSectors gives no length below volumeSectors.
    if (kept) return {*kept - volumeSectors, 0};
  }
  return {disc.emptySectors, disc.postGapSectors};
}

void CheckDiscAddresses(const DiscDescription& disc, uint32_t volumeSectors,
                        uint64_t audioSectors) {
  const uint64_t track = uint64_t(volumeSectors) + DataTrackTail(disc, volumeSectors).total();
  const uint64_t leadOutStart = disc.pauseSectors + track + audioSectors;
  const uint64_t end = leadOutStart + std::max<uint32_t>(disc.leadOutSectors, 1);
  // `end` is the sector after the last one, so a disc that fills the address range exactly still
  // passes.
  if (end <= cdxa::kAddressableSectors) return;
  throw DescriptionError(
      disc.trackOrigin,
      "the track of " + std::to_string(track) + " sectors" +
          (audioSectors > 0 ? " and the audio tracks' " + std::to_string(audioSectors) : "") +
          " puts the lead-out at " +
          TimeText(leadOutStart) + " and its end at " + TimeText(end) +
          ", past 99:59:74, the last address that a disc's two minute digits carry");
}

std::string LengthWarning(const cdxa::ImageFacts& facts) {
  const uint64_t leadOutStart = uint64_t(facts.pauseSectors) + facts.fileSectors();
  if (leadOutStart <= cdxa::kRecordableSectors) return {};
  return std::string(facts.audioTracks.empty() ? "warning: the track" : "warning: the last track") +
         " runs to " + TimeText(leadOutStart) +
         ", past the 80 minutes (360000 sectors) that the longest recordable discs hold; the image was "
         "built, but a writer or a drive may refuse it";
}

} // namespace vellisk::buildcd
