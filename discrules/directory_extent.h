// A directory's extent as its records fill it. The records of the directory itself and of its
// parent come first, then one record per entry in the order they are written; no record crosses
// the end of a sector (ISO9660 keeps each one whole inside its logical block), so a record that
// does not fit begins the next sector and leaves the tail of this one zero. The count therefore
// depends on the order: it must be taken in the order the records are written, or a directory
// can be given fewer sectors than its records fill. buildcd sizes and writes directories by it,
// ripcd asks it what a rebuilt directory will need.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellisk::discrules {

// A directory record: 33 bytes up to its identifier, the identifier, a pad byte that keeps the
// record's length even, and the 14 bytes of the CD-XA system use that every record carries.
inline constexpr size_t kDirectoryRecordHeadBytes = 33;
inline constexpr size_t kXaSystemUseBytes = 14;

constexpr size_t DirectoryRecordBytes(size_t identifierLength) {
  return kDirectoryRecordHeadBytes + identifierLength + (identifierLength % 2 == 0 ? 1 : 0) +
         kXaSystemUseBytes;
}

// Where a record of `recordSize` bytes begins when the records before it end at byte `end` of the
// extent.
size_t NextRecordOffset(size_t end, size_t recordSize);

// Sectors that a directory's records fill, at least one: `identifierLengths` holds each entry's
// identifier length as written ("NAME.EXT;1" for a file, the bare name for a directory), in the
// order of the records; the two records of the directory and its parent are counted here.
uint32_t DirectoryExtentSectors(const std::vector<size_t>& identifierLengths);

} // namespace vellisk::discrules
