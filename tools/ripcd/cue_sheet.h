// Cue sheets: which file holds which track, of which kind, from which frame on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::ripcd {

enum class TrackKind { Mode2Raw, Audio, Other };

struct CueTrack {
  int number = 0;
  TrackKind kind = TrackKind::Other;
  std::string type;        // as written: "MODE2/2352", "AUDIO", ...
  std::string file;        // the FILE line's name, as written
  uint32_t startFrame = 0; // INDEX 01, frames of 2352 bytes into its file
  uint32_t firstFrame = 0; // INDEX 00 when given, else INDEX 01: where the track begins in its file
  int line = 0;            // of the TRACK line
};

// Reads the text of a cue sheet; RipError "NAME:LINE: what is wrong" for what cannot be read.
std::vector<CueTrack> ParseCueSheet(const std::string& text, const std::string& name);

} // namespace vellisk::ripcd
