// The layout rule: which sector each part of the volume gets, and the bytes of the descriptors,
// path tables and directories.
//
//   sectors 0-15   system area
//   16             primary volume descriptor
//   17             volume descriptor set terminator
//   18 on          Lpath, OptionalLpath, Mpath, OptionalMpath: those the description names, in this
//                  order, each (table bytes + 2047) / 2048 sectors (at least one)
//   then           every directory, the root first, then in the order of the Directory lines; a
//                  directory of n entries takes ((n + 2) * 64 + 2047) / 2048 sectors (more only if
//                  its records, sorted and packed as they are written, need more: a record is at
//                  most 64 bytes for file names of up to 14 characters and directory names of up
//                  to 16)
//   then           every file in the order of the File lines, (size + 2047) / 2048 sectors from its
//                  source's size in bytes; a file of 0 bytes takes none and starts at sector 0
//
// So a file list for the tree reads "SADR <first directory sector>", one "DIR n + 2" per directory
// in any order, then a FILE line per file in the order of the hierarchy.
#pragma once
#include "tools/buildcd/description.h"
#include "tools/buildcd/source_files.h"
#include "tools/cdxa/iso9660_records.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace vellisk::buildcd {

constexpr uint32_t kBytesPerDirectoryEntry = 64; // what a file list's DIR line counts per entry

struct LaidOutFile {
  const Entry* entry = nullptr;
  uint32_t extent = 0;
  uint32_t sectors = 0;
  uint32_t size = 0;          // the source's bytes: the record's data length
  uint32_t streamSectors = 0; // XASource: its 2336-byte sectors; the rest of `sectors` is padding
  uint16_t xaAttributes = 0;
  uint8_t xaFileNumber = 0;
};

struct LaidOutDirectory {
  const Entry* entry = nullptr;
  size_t parent = 0;   // index into VolumeLayout::directories (the root is its own parent)
  uint16_t number = 0; // in the path tables, the root is 1
  uint32_t extent = 0;
  uint32_t sectors = 0;
  std::vector<uint8_t> records; // sectors * 2048 bytes
};

struct VolumeLayout {
  std::vector<uint8_t> systemArea; // the SystemArea file as read, or empty
  uint32_t pathTableSize = 0;
  uint32_t pathTableSectors = 0;
  uint32_t lPath = 0, optionalLPath = 0, mPath = 0, optionalMPath = 0; // 0: not written
  uint32_t firstDirectorySector = 0;
  uint32_t firstFileSector = 0;
  uint32_t volumeSectors = 0;
  std::vector<LaidOutDirectory> directories; // root first, then in the order of their lines
  std::vector<LaidOutFile> files;            // in the order of their lines
  std::vector<uint8_t> descriptors;          // sectors 16 and 17
  std::vector<uint8_t> lTable, mTable;       // pathTableSectors * 2048 bytes each
  // What the description's kept facts (kept_layout.h) asked that the volume could not keep, for
  // the build's warnings: the descriptor's first, then the records' in the order they are written.
  std::vector<std::string> notKept;
};

// Looks at every source and lays the volume out; DescriptionError on a source that does not fit.
// `progress`, when given, hears of every file looked at.
// `placement`, when given, may move the directories and files once their sizes are known, before
// the records that name their sectors are written (the file list as the layout). What a rip kept
// of the original's records and descriptor (on the description, kept_layout.h) stands in them:
// a stream's recorded length before the placement, an empty file's sector after it.
using LayoutProgress = std::function<void(uint32_t done, uint32_t total)>;
using LayoutPlacement = std::function<void(VolumeLayout&)>;
VolumeLayout LayOutVolume(const VolumeDescription& volume, const std::tm& recordedUtc,
                          const LayoutProgress& progress = {},
                          const LayoutPlacement& placement = {});

// The identifier lengths of a directory's entries in the order of its records (sorted by
// identifier, not in the order of their lines), for discrules::DirectoryExtentSectors.
std::vector<size_t> WrittenIdentifierLengths(const Entry& directory);

// Sectors that a DIR line of n entries reserves.
inline uint32_t DirectorySectorsFor(uint32_t entries) {
  return cdxa::BlocksFor(uint64_t(entries) * kBytesPerDirectoryEntry);
}

} // namespace vellisk::buildcd
