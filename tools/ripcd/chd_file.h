// A CHD of a CD (version 5): the header, the tracks of its metadata and the hunks behind its map,
// read and checked as they are asked for. Each hunk holds frames of 2448 bytes (a sector's 2352
// and its 96 bytes of sub-code); each track's frames follow the track before, padded to four.
//
//   header (124 bytes, big-endian)  "MComprHD", length, version 5, four codecs, the logical size,
//                                   the offsets of the map and the metadata, hunk and unit size,
//                                   the SHA-1 of the data, of the whole, and of the parent
//   map                             4 bytes a hunk (its offset in hunks) when no codec is named;
//                                   else a Huffman-coded table of each hunk's kind, length,
//                                   offset and CRC-16, with a CRC-16 of its own
//   metadata                        a chain of entries; "CHT2" ones give the tracks as text:
//                                   TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:567 PREGAP:0 ...
//
// Every refusal names the file and, for a hunk, its number: a CHD with a parent (only the parent
// holds some of its hunks), a codec this build does not read (with the command that converts the
// CHD to a cue sheet), a hunk whose CRC does not match or whose stream ends early, a file cut short.
#pragma once
#include "tools/system/tool_system.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vellisk::ripcd {

inline constexpr uint32_t kChdFrameBytes = 2448;

struct ChdTrack {
  int number = 0;
  bool audio = false;
  uint32_t frames = 0;     // in the CHD, with a pregap it holds
  uint32_t pregap = 0;     // of which (or, when not held, silence before the track)
  bool pregapHeld = false; // the pregap's frames are among `frames`
  uint32_t postgap = 0;
  uint64_t firstFrame = 0; // where its frames begin among the CHD's
};

class ChdFile {
public:
  // RipError when the file is no CHD of a CD this reader takes.
  static std::unique_ptr<ChdFile> Open(const std::string& path);

  const std::vector<ChdTrack>& tracks() const { return tracks_; }
  uint32_t hunkBytes() const { return hunkBytes_; }
  uint32_t hunkCount() const { return hunkCount_; }
  uint64_t logicalBytes() const { return logicalBytes_; }
  // The SHA-1 of the first logicalBytes() of the hunks, as the header gives it (zeros in an
  // uncompressed CHD, which gives none).
  const uint8_t* dataSha1() const { return dataSha1_; }

  // The hunk's bytes (hunkBytes()), its CRC checked. RipError naming the hunk.
  void ReadHunk(uint32_t hunk, std::vector<uint8_t>& into) const;

private:
  struct MapEntry {
    uint8_t kind = 0;
    uint32_t length = 0;
    uint64_t offset = 0;
    uint16_t crc = 0;
  };
  ChdFile() = default;
  // RipError when the `size` bytes at `offset` are not all in the file: checked before a buffer
  // of a size the file gives is made.
  void Within(uint64_t offset, uint64_t size, const std::string& what) const;
  void ReadBytes(uint64_t offset, uint8_t* into, size_t size, const std::string& what) const;
  void ReadMap(uint64_t mapOffset, const uint32_t codecs[4]);
  void ReadTracks(uint64_t metaOffset);
  void Decode(uint32_t hunk, uint32_t codec, const std::vector<uint8_t>& in, uint8_t* out) const;
  std::string HunkProblem(uint32_t hunk, const std::string& what) const;

  std::string path_;
  toolsystem::FileHandle file_;
  uint64_t fileSize_ = 0;
  uint32_t hunkBytes_ = 0, hunkCount_ = 0, unitBytes_ = 0;
  uint64_t logicalBytes_ = 0;
  uint8_t dataSha1_[20] = {};
  uint32_t codecs_[4] = {};
  bool compressedMap_ = false;
  std::vector<MapEntry> map_;
  std::vector<ChdTrack> tracks_;
};

// The command that turns the CHD into a cue sheet with its tracks, for a build that cannot read it.
std::string ChdConversionCommand(const std::string& path);

} // namespace vellisk::ripcd
