// A cue sheet's tracks placed in their files: the data track's bytes, and every audio track with
// its pregap (INDEX 00 to INDEX 01 in its file, and PREGAP's silence), its frames and its
// postgap. One file for every track and one file per track are read alike.
//
// FILE names are taken as the cue sheet's readers take them: an absolute path as it stands, any
// other from the cue sheet's folder, and when no file has the name as written, the one file of
// that folder whose name differs in case alone. A relative name that climbs out of the cue sheet's
// folder ("..\other\x.bin") is refused: dumps name the files beside their sheet, and a sheet that
// reaches elsewhere by a relative path was written for another place. Every refusal names the
// cue sheet and its line.
#pragma once
#include "tools/ripcd/cue_sheet.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct CueAudioTrack {
  int number = 0;
  std::string file;  // in the system's form
  std::string shown; // as the summary names it
  uint64_t pregapAt = 0;          // byte of INDEX 00 in the file
  uint32_t pregapFrames = 0;      // INDEX 00 to INDEX 01, in the file
  uint32_t silentPregapFrames = 0; // PREGAP: not in the file
  uint64_t startAt = 0;           // byte of INDEX 01
  uint32_t frames = 0;            // INDEX 01 to the next track (or the file's end)
  uint32_t postgapFrames = 0;     // POSTGAP: not in the file
  uint32_t startSector = 0;       // INDEX 01 on the disc, counted from the data track's sector 0
  bool bigEndian = false;         // a MOTOROLA file: each sample's bytes swapped as it is read
};

struct CueDisc {
  std::string dataFile;  // the data track's file, in the system's form
  std::string dataShown; // as written in the cue sheet, joined to its folder
  uint64_t dataFirst = 0; // INDEX 00 of the data track, or its INDEX 01: where its dump file begins
  uint64_t dataStart = 0;
  uint64_t dataEnd = 0; // 0: to the file's end
  std::vector<CueAudioTrack> audio;
  unsigned otherTracks = 0;      // data tracks after the first: not carried
  std::vector<std::string> notes; // files read from outside the cue sheet's folder
  std::vector<std::string> files; // every file the sheet names, in the system's form, once
};

// `cuePath` as given on the command line, `text` its content.
CueDisc PlaceCueTracks(const std::string& cuePath, const std::string& text);

} // namespace vellisk::ripcd
