// A preservation database's dat file (XML: a <game name="..."> per disc, a <rom name size crc md5
// sha1/> per file of its dump, the cue sheet among them) and the entry whose every track is the
// image's. Only what a match needs is read: elements, their attributes and the five entities of
// XML and numeric character references; any other markup (the header, comments, the declaration)
// is passed over.
#pragma once
#include "tools/cdxa/dump_hashes.h"

#include <string>
#include <vector>

namespace vellisk::ripcd {

struct DatRom {
  std::string name;
  bool hasSize = false, hasCrc = false, hasMd5 = false, hasSha1 = false;
  toolsystem::ContentDigest digest;
};

struct DatEntry {
  std::string name;
  std::vector<DatRom> tracks; // the roms that are no cue sheet, in the file's order
};

// Every entry of the dat; RipError naming `shown` (and the line) when it is no XML dat or holds no
// entry with a track.
std::vector<DatEntry> ReadDat(const std::string& text, const std::string& shown);

// What the summary says of the image against the dat's entries: the entry whose every track
// matches, or the tracks that do not match the entry that matches most (or that none matches).
std::vector<std::string> DatVerdict(const std::vector<DatEntry>& entries,
                                    const cdxa::DumpDigests& image, const std::string& shown);

} // namespace vellisk::ripcd
