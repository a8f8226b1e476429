// The data track of an image as sectors: a cue sheet with its raw 2352-byte Mode 2 track, a raw
// .bin alone, or a .iso of 2048-byte blocks. Which one an image is, its content decides.
#pragma once
#include "tools/cdxa/dump_hashes.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/ripcd/cue_disc.h"
#include "tools/cdxa/sector_format.h"
#include "tools/system/page_buffer.h"
#include "tools/system/tool_system.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// The sectors of one read of the image (about 1 MiB raw): what the rip reads, judges and writes
// a piece at a time, whatever the disc holds.
constexpr uint32_t kReadSectors = 448;

struct ImageFacts {
  std::string describe; // for the summary: "disc.cue, track 1 of disc.bin (raw 2352-byte sectors)"
  bool raw = true;      // 2352-byte sectors; false: 2048-byte blocks of a .iso
  uint32_t sectors = 0; // of the data track
  std::vector<CueAudioTrack> audio; // the cue sheet's audio tracks, ripped as WAV files
  unsigned otherTracks = 0;         // data tracks after the first: not carried
  std::vector<std::string> notes;   // for the summary: where the cue sheet's files were found
  std::vector<std::string> trackFiles; // every file the cue sheet names (none for a lone image)
  // Sectors after the data track in its file that no track names (audio): of a raw .bin alone,
  // or of a cue sheet whose data track is the last it names in that file.
  uint32_t sectorsAfterTrack = 0;
};

class DiscImage {
public:
  // Throws RipError saying what is wrong with the image.
  static std::unique_ptr<DiscImage> Open(const std::string& path);

  const ImageFacts& facts() const { return facts_; }
  // What the summary calls the image where it was unpacked from another form (a CHD).
  void DescribeAs(const std::string& describe) { facts_.describe = describe; }
  const std::string& dataFile() const { return dataFile_; } // in the system's form
  size_t sectorSize() const { return facts_.raw ? cdxa::kRawSectorSize : cdxa::kLogicalBlockSize; }

  // Reads `count` whole sectors (sectorSize() bytes each) from `first` on; RipError past the end
  // of the track or when the file cannot be read.
  // Reads may come from several threads at once.
  void Read(uint32_t first, uint32_t count, uint8_t* into) const;
  // The same into `into` (made larger when it has to be), which is moved to start as far into a
  // page as the sectors are into theirs in the file: the system's copy out of its cache then runs
  // at full speed.
  void Read(uint32_t first, uint32_t count, toolsystem::PageBuffer& into) const;

  // The image's bytes as a dump's track files hold them: the data track from its first sector (or
  // INDEX 00) to its end, each audio track from INDEX 00 to the next track, in the file that holds
  // it; of a .bin or .iso alone its data track, and what follows it as part of the image only.
  const std::vector<cdxa::HashedBytes>& dumpPieces() const { return pieces_; }

  // The 2048 bytes of user data of Form 1 sectors, one after the other.
  void ReadBlocks(uint32_t first, uint32_t count, uint8_t* into) const;

private:
  DiscImage() = default;
  uint64_t FileOffsetOf(uint32_t sector) const { return offset_ + uint64_t(sector) * sectorSize(); }

  std::vector<cdxa::HashedBytes> pieces_;
  std::string path_; // the file that holds the track
  std::string dataFile_; // the same in the system's form
  toolsystem::FileHandle file_;
  uint64_t offset_ = 0; // of sector 0 in the file
  ImageFacts facts_;
};

} // namespace vellisk::ripcd
