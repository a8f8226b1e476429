// Cue sheets: which file holds which track, of which kind, from which frame on. Read as the cue
// sheet's readers read them: keywords in any case, lines ended by LF, CR LF or a CR alone.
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
  int fileLine = 0;        // of that FILE line
  bool bigEndian = false;  // FILE ... MOTOROLA: its audio samples high byte first
  uint32_t startFrame = 0; // INDEX 01, frames of 2352 bytes into its file
  uint32_t firstFrame = 0; // INDEX 00 when given, else INDEX 01: where the track begins in its file
  uint32_t pregapFrames = 0;  // PREGAP: silence before the track that its file does not hold
  uint32_t postgapFrames = 0; // POSTGAP: silence after it, likewise
  int line = 0;               // of the TRACK line
  int index01Line = 0;
};

// Reads the text of a cue sheet; RipError "NAME:LINE: what is wrong" for what cannot be read:
// a TRACK before any FILE, a FILE of a type other than BINARY or MOTOROLA (raw 2352-byte
// sectors, MOTOROLA's audio samples high byte first), indexes out of order (within a track, or a
// track of a file beginning before the one before it), a track without INDEX 01 or whose INDEX 01
// would lie in another file than its earlier indexes, PREGAP after an INDEX, POSTGAP before one.
std::vector<CueTrack> ParseCueSheet(const std::string& text, const std::string& name);

} // namespace vellisk::ripcd
