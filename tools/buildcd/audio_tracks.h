// The audio tracks of a description: each source checked and measured before anything is written,
// then its frames written after the data track with the pregap and postgap around them.
//
// A source is a WAV file (RIFF, PCM, 16-bit, 2 channels, 44,100 Hz: its data chunk is the frames)
// or, when it does not begin with a RIFF header, a raw file of 2352-byte frames. A source that is
// not whole frames is padded with silence, and a warning says so.
#pragma once
#include "tools/buildcd/description.h"
#include "tools/cdxa/image_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellisk::buildcd {

constexpr size_t kFrameBytes = 2352; // one CD-DA frame: 588 stereo samples of 16 bits

// Where the bytes of a source lie within its file.
struct AudioBytes {
  std::string path; // empty: silence
  Origin origin;
  uint64_t offset = 0;
  uint64_t bytes = 0;
};

struct PlannedAudioTrack {
  AudioBytes pregap; // the pregap's frames when PregapSource gives them
  AudioBytes frames; // from INDEX 01 on
  cdxa::ImageTrack track;
};

// Checks every source; DescriptionError naming the line of a source that is refused, warnings
// ("FILE:LINE: ...") for the ones padded to whole frames.
std::vector<PlannedAudioTrack> PlanAudioTracks(const DiscDescription& disc,
                                               std::vector<std::string>& warnings);

// Sectors of every audio track together.
uint64_t AudioSectors(const std::vector<PlannedAudioTrack>& tracks);

// Writes each track's pregap, frames and postgap in order; DescriptionError when a source no
// longer reads as it was measured. `progress` hears of the frames written, block by block.
void WriteAudioTracks(const std::vector<PlannedAudioTrack>& tracks,
                      const std::function<void(const uint8_t*, size_t)>& write,
                      const std::function<void(uint64_t done, uint64_t total)>& progress = {});

} // namespace vellisk::buildcd
