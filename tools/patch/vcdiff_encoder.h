// Our VCDIFF encoder: the target cut into windows, each encoded on its own against the whole
// source (its source segment spans what its copies read), on every core; the windows are written
// in order, so the patch is the same whatever the number of threads.
#pragma once
#include <cstdint>
#include <string>

namespace vellisk::patch {

struct EncodeOptions {
  // Sections packed by LZMA as xdelta3 reads them, and an Adler-32 of each window; false for a
  // patch of plain VCDIFF that any decoder applies.
  bool compress = true;
  int level = 2;
  unsigned threads = 1;
  uint64_t windowSize = uint64_t(4) << 20;
  // The SHA-1 of the source, carried in the header's application data so that an applier of
  // ours refuses another original with both hashes; none when empty.
  std::string sourceSha1;
};

std::string EncodePatch(const uint8_t* source, uint64_t sourceSize, const uint8_t* target,
                        uint64_t targetSize, const EncodeOptions& options);

} // namespace vellisk::patch
