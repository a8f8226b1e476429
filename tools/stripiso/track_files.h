// The tracks of disc.img as the files and cue sheet that stripiso writes: one file that holds
// every track (the default, the file disc.bat names), or one file per track, as preservation dumps
// come ("disc (Track 1).bin", "disc (Track 2).bin", ..., two digits on a disc of ten tracks or more). Each audio track's pregap and postgap
// lie in the file with its frames; the cue sheet gives each track's INDEX 00 (where it has a
// pregap) and INDEX 01.
#pragma once
#include "tools/cdxa/image_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::stripiso {

// A track's bytes within the image's sectors (from sector 0 of the data track).
struct TrackSpan {
  int number = 0;
  uint64_t firstSector = 0; // where its file part begins: INDEX 00, or INDEX 01 without a pregap
  uint64_t sectors = 0;     // pregap, frames and postgap
  uint32_t pregapSectors = 0;
  bool audio = false;
};

std::vector<TrackSpan> TrackSpans(const cdxa::ImageFacts& facts);

// "disc (Track 2).bin" for "disc.bin" and track 2 of a disc of fewer than ten tracks, "disc
// (Track 02).bin" of one of ten or more; the folder of `output` stays.
std::string TrackFileName(const std::string& output, int number, int trackCount);

// The cue sheet for one file named `binaryName` (no folder) that holds every track.
std::string CueSheetText(const cdxa::ImageFacts& facts, const std::string& binaryName);

// The cue sheet for one file per track, `names[i]` (no folder) holding track i + 1.
std::string PerTrackCueSheetText(const cdxa::ImageFacts& facts,
                                 const std::vector<std::string>& names);

} // namespace vellisk::stripiso
