// A disc description as buildcd reads it from disc.cti (and the disc.ctl that it includes).
#pragma once
#include "tools/cdxa/image_file.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/kept_volume.h"
#include "tools/cdxa/sector_format.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellisk::buildcd {

// Where a line came from, for messages.
struct Origin {
  std::string file;
  int line = 0;
};

// A failure that names the file and line it concerns; what() is "FILE:LINE: what is wrong", with
// control bytes of the description shown as \xNN.
class DescriptionError : public std::runtime_error {
public:
  DescriptionError(const Origin& origin, const std::string& message);
  const Origin& origin() const { return origin_; }

private:
  Origin origin_;
};

// What the attribute lines set; a Directory or File block starts from its parent's settings and
// its changes end with the block.
struct EntryAttributes {
  bool hidden = false; // Attributes Hidden / NotHidden
  bool form2 = false;  // XAFileAttributes Form2 / Form1
  uint8_t sectorType =
      cdxa::kSubmodeData; // XAFileAttributes Data / Audio / Video: the submode type bit
  // XAFilePermissions: read and execute for owner, group and world (0x0555).
  uint16_t permissions = cdxa::kXaOwnerRead | cdxa::kXaOwnerExecute | cdxa::kXaGroupRead |
                         cdxa::kXaGroupExecute | cdxa::kXaWorldRead | cdxa::kXaWorldExecute;
};

enum class SourceKind { Plain, Xa }; // Source: 2048-byte Form 1 data; XASource: 2336-byte sectors

// The fields of one directory record of the original that a rip kept (keep.txt): its date, flags,
// XA attributes and ids, file number, version, and the length of a stream recorded with another
// length than its file's. They stand in the record in place of the build's own.
struct KeptFields {
  std::string path; // the record as keep.txt names it ("DATA\A.BIN"), for the build's warnings
  cdxa::KeptRecord record;
  std::optional<cdxa::KeptVolume::Ids> ids;
};

struct Entry {
  bool isDirectory = false;
  std::string name; // as written on the Directory or File line
  Origin origin;    // that line
  EntryAttributes attributes;
  // Files:
  SourceKind kind = SourceKind::Plain;
  size_t audioTrack = 0; // a DA record of tracks.cti: the audio track it points at, 1 the first
  std::string source; // path as written (backslashes)
  Origin sourceOrigin;
  // Directories: contents in the order of their lines.
  std::vector<Entry> children;
  // What a rip kept of its record (keep.txt), set before the layout: a file's identifier where
  // the original's is not the build's ("README;1"), and the record's place among its directory's
  // records (0: none; the records of a directory all of whose entries have one stand in that
  // order, else sorted).
  std::string keptIdentifier;
  uint32_t keptPlace = 0;
  std::optional<KeptFields> keptRecord;           // its record in its directory
  std::optional<KeptFields> keptSelf, keptParent; // a directory's own "." and ".." records
  std::optional<uint32_t> keptExtent;             // a file of 0 bytes: the sector its record named
};

// What a rip kept of the original's descriptor and data track (keep.txt).
struct KeptVolumeFacts {
  uint32_t trackSectors = 0; // 0: the track's length is the build's
  uint32_t partsEnd = 0;     // where the original's volume ended: what it grew by moves the rest
  uint32_t space = 0;        // the descriptor's volume space size; 0: the build's
  std::array<uint8_t, cdxa::kLogicalBlockSize> descriptor{};
  std::array<bool, cdxa::kLogicalBlockSize> descriptorKept{}; // the bytes of `descriptor` that hold
  uint32_t pathTables[4] = {0, 0, 0, 0}; // the original's places of the four tables; 0: none
};

// Raw sectors of the original that a rip kept, to be written in place of the build's.
struct KeptRawSectors {
  uint32_t first = 0;
  uint32_t count = 0;
  std::vector<uint8_t> bytes; // count raw sectors of 2352 bytes
  bool gap = false;           // sectors that nothing named: they fill empty sectors
};

struct VolumeDescription {
  Origin origin;
  std::string systemArea; // empty: sectors 0-15 are empty
  Origin systemAreaOrigin;
  std::string systemIdentifier;
  std::string volumeIdentifier;
  std::string volumeSetIdentifier;
  std::string publisherIdentifier;
  std::string dataPreparerIdentifier;
  std::string applicationIdentifier;
  bool lpath = false;
  bool optionalLpath = false;
  bool mpath = false;
  bool optionalMpath = false;
  // What keep.txt gave of the descriptor and track, taken into the description before the layout
  // (kept_layout.h), beside the records' fields kept on their entries.
  std::optional<KeptVolumeFacts> kept;
  Entry root; // the Hierarchy, a directory without a name
};

// The file list that lays the volume out (see list_layout.h); empty path: the layout rule.
struct FileListReference {
  std::string path;
  bool optional = false; // OptionalFileList: without the file the layout rule stands
  Origin origin;
};

// The keep file that a rip wrote beside its file list (kept_layout.h); empty path: none.
struct KeepReference {
  std::string path;
  bool optional = false; // OptionalKeep: without the file the build is as without the line
  Origin origin;
};

// A Track AUDIO block: CD-DA frames of 2352 bytes after the data track.
struct AudioTrackDescription {
  Origin origin;               // the Track AUDIO line
  uint32_t pregapSectors = 0;  // Pregap: INDEX 00 before the track's INDEX 01, silence
  std::string pregapSource;    // PregapSource: the pregap's frames from this file instead
  Origin pregapSourceOrigin;
  std::string source;          // Source: a .wav or a raw file of frames
  Origin sourceOrigin;
  uint32_t postGapSectors = 0; // PostGap: silence after the track's frames
  std::vector<std::pair<std::string, Origin>> records; // Record PATH: DA records that point at it
};

struct DiscDescription {
  Origin trackOrigin;  // the Track XA line
  std::string catalog; // empty or 13 digits
  uint32_t leadInSectors = 0;
  uint32_t leadOutSectors = 0;
  uint32_t pauseSectors = 150;
  VolumeDescription volume;
  uint32_t emptySectors = 0;   // Empty lines of the track after the volume
  uint32_t postGapSectors = 0; // PostGap of the track
  FileListReference fileList;
  KeepReference keep;
  std::vector<KeptRawSectors> keptSectors; // kept raw sectors (kept_layout.h), in sector order
  std::vector<AudioTrackDescription> audioTracks; // tracks 2 on, in order
  std::vector<std::string> files; // the description and each file it took in, as they were named
};

} // namespace vellisk::buildcd
