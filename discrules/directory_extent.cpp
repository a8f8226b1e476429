/*
 * Sizes a directory by moving a running end offset over its records in order, then rounding up to
 * sectors.
 */
#include "discrules/directory_extent.h"

#include "discrules/list_arithmetic.h"

namespace vellisk::discrules {

size_t NextRecordOffset(size_t end, size_t recordSize) {
  constexpr size_t kBlock = kSectorSize;
  const size_t used = end % kBlock;
  // A record that ends exactly on the block's end stays.
  return used + recordSize > kBlock ? end + (kBlock - used) : end;
}

uint32_t DirectoryExtentSectors(const std::vector<size_t>& identifierLengths) {
  // The directory's own record and its parent's carry one-byte identifiers (0 and 1).
  size_t end = 2 * DirectoryRecordBytes(1);
  for (size_t length : identifierLengths) {
    const size_t size = DirectoryRecordBytes(length);
    // An 8-byte identifier takes 33 + 8 + 1 + 14 = 56 bytes, moving end from 96 to 152.
    end = NextRecordOffset(end, size) + size;
  }
  return uint32_t(SectorsFor(int64_t(end)));
}

} // namespace vellisk::discrules
