// The audio tracks of a cue sheet written into a rip: each track's frames as a WAV file (PCM,
// 16-bit, 2 channels, 44,100 Hz: the track's bytes as they are, so it can be played, replaced and
// put back) and tracks.cti, the Track AUDIO blocks that the shipped disc.cti takes in after the
// data track.
//
// A pregap that holds nothing but silence becomes `Pregap n` (PREGAP's silence and the frames
// from INDEX 00 to INDEX 01 alike); one that holds sound is kept as PREGAPnn.WAV beside the
// track, named by `PregapSource`. A MOTOROLA file's samples are swapped into the WAV's order, so
// the rebuilt disc (a BINARY file, as stripiso writes it) holds the same sound. POSTGAP's silence
// becomes `PostGap n`. A DA record of the volume that points at a track becomes a `Record PATH`
// line of its block, so that the rebuild points it at the track wherever the track then lies.
#pragma once
#include "tools/ripcd/cue_disc.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct AudioRip {
  std::string tracksText;           // tracks.cti, lines ended by CR LF
  std::vector<std::string> written; // for the summary: one line per track
};

struct DaRecord {
  int track = 0;    // the number of the track it points at
  std::string path; // "\MUSIC\TRACK02.DA"
  uint32_t size = 0; // its length on the image
};

// Writes the WAV files into `folder` (the system's form; created here); `listed` is how tracks.cti
// names that folder (".\audio"). RipError on a failed read or write.
AudioRip RipAudioTracks(const std::vector<CueAudioTrack>& tracks,
                        const std::vector<DaRecord>& records, const std::string& folder,
                        const std::string& listed,
                        const std::function<void(uint64_t done, uint64_t total)>& progress);

// The 44-byte header of a WAV file whose data chunk holds `bytes` of 16-bit stereo 44.1 kHz PCM.
std::vector<uint8_t> WavHeader(uint32_t bytes);

} // namespace vellisk::ripcd
