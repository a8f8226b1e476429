// The ISO9660 volume of a data track read back: every directory and file with its sector, its
// length and what its sectors hold. The walk refuses a volume it cannot carry whole: a directory
// loop, a record past the end of the track, a name that is no file name.
#pragma once
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/disc_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct VolumeEntry {
  std::string name; // without the ";1" version; "" for the root
  std::string version; // what follows ';' in a file's record when it is not "1" ("2")
  std::string path; // below the root with backslashes: "DATA\\LEVEL1.DAT"; "" for the root
  bool isDirectory = false;
  uint32_t extent = 0;
  uint32_t size = 0;         // the record's data length
  uint16_t xaAttributes = 0; // 0 when the record carries no XA field
  bool hidden = false;
  size_t parent = 0;            // index into RippedVolume::entries
  std::vector<size_t> children; // in record order
  // Files: true when its sectors are Form 2 or mixed, ripped as 2336-byte sectors; the count of
  // those sectors (the rest of the extent, if any, is padding).
  bool stream = false;
  uint32_t streamSectors = 0;
  // A length of whole 2336-byte sectors whose blocks of 2048 bytes reach the sectors of another
  // entry or past the track's end: the file is a stream of those sectors only.
  bool bytesEndEarly = false;
  int audioTrack = 0; // a DA record: the number of the audio track whose INDEX 01 it points at
  // The record as the image holds it (its parent's record of it); for a directory also its own
  // two records, "." and "..".
  std::vector<uint8_t> record, selfRecord, parentRecord;
};

struct RippedVolume {
  std::vector<VolumeEntry>
      entries; // [0] is the root; each directory's records together, then its subdirectories in turn
  uint32_t volumeSectors = 0;
  std::string volumeIdentifier;
  uint32_t pathTables[4] = {0, 0, 0, 0}; // L, optional L, M, optional M; 0: none
  uint32_t pathTableSectors = 0;
};

// Sectors that an entry's data takes on the disc: the blocks its length gives, but for a stream
// recorded as its bytes that ends before them.
inline uint32_t SpanOf(const VolumeEntry& entry) {
  if (entry.stream && entry.bytesEndEarly) return uint32_t(entry.size / cdxa::kXaSectorSize);
  return cdxa::BlocksFor(entry.size);
}

// Reads and checks the whole volume (no file data); RipError for what cannot be carried.
RippedVolume ReadVolume(const DiscImage& image);

// The entry of a path below the root, compared without regard to case; npos when none.
size_t FindEntry(const RippedVolume& volume, const std::string& path);

} // namespace vellisk::ripcd
