/*
 * Fills the targets with one fread each, in file order from the stream's current position, and
 * stops at the first short read.
 */
#include "tools/buildcd/source_reads.h"

namespace vellisk::buildcd {

bool ReadPieces(std::FILE* file, uint8_t* const* targets, size_t count, size_t size,
                size_t lastSize) {
  for (size_t i = 0; i < count; ++i) {
    // With a count of 1 the first piece is also the last and takes lastSize.
    const size_t want = i + 1 == count ? lastSize : size;
    if (std::fread(targets[i], 1, want, file) != want) return false;
  }
  return true;
}

} // namespace vellisk::buildcd
