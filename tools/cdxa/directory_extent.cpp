#include "tools/cdxa/directory_extent.h"

#include "tools/cdxa/iso9660_records.h"

namespace vellisk::cdxa {

size_t NextRecordOffset(size_t end, size_t recordSize) {
  const size_t used = end % kLogicalBlockSize;
  return used + recordSize > kLogicalBlockSize ? end + (kLogicalBlockSize - used) : end;
}

uint32_t DirectoryExtentSectors(const std::vector<size_t>& identifierLengths) {
  // The directory's own record and its parent's carry one-byte identifiers (0 and 1).
  size_t end = 2 * DirectoryRecordSize(1);
  for (size_t length : identifierLengths) {
    const size_t size = DirectoryRecordSize(length);
    end = NextRecordOffset(end, size) + size;
  }
  return BlocksFor(end);
}

} // namespace vellisk::cdxa
