// What the rip cannot carry that the summary must say, gathered from the image and the volume
// before a file is written: folders that only the path table names, the sectors of a raw .bin
// after its data track, record versions that keep.txt cannot carry (other than 1 to 9), and the
// streams that a .iso cannot hold (which refuse the rip).
#pragma once
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/volume_reader.h"

#include <string>
#include <vector>

namespace vellisk::ripcd {

struct RipNotes {
  std::vector<std::string> remarks;    // said after the identifier
  std::vector<std::string> notCarried; // said with "not carried: " before each
};

// At most this many names stand in one line of the summary.
inline constexpr size_t kNamesShown = 20;

// A .iso keeps 2048 bytes of each sector, so it holds no Form 2 sector: a list without its
// streams would build another disc. RipError naming them, when the volume has any.
void RefuseMissingStreams(const DiscImage& image, const RippedVolume& volume,
                          const std::string& imagePath);

RipNotes VolumeNotes(const DiscImage& image, const RippedVolume& volume);

} // namespace vellisk::ripcd
