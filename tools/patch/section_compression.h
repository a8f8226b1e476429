// The secondary compressor of a patch's sections, LZMA, as xdelta3 writes and reads it: each of
// the three kinds of section (data, instructions, addresses) is one xz stream (LZMA2, no check)
// that runs through the whole patch; a window's packed section is the stream's next bytes,
// flushed at the section's end, after the section's unpacked size. The stream never ends: its
// footer is never written, and a decoder reads each section until its bytes are all made.
// Where the build has no LZMA library patches are written uncompressed, and a packed one cannot be
// read.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace vellisk::patch {

bool CompressionAvailable();

class SectionPacker {
public:
  explicit SectionPacker(int level); // 0-9
  ~SectionPacker();
  // `raw` packed onto the stream, appended to `out`; false when it cannot be.
  bool Pack(const std::string& raw, std::string& out);

private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

class SectionUnpacker {
public:
  SectionUnpacker();
  ~SectionUnpacker();
  // The next `size` bytes of the stream from `packed`, into `out`; false when the bytes are
  // damaged, do not make `size` bytes, or this build cannot read them.
  bool Unpack(const uint8_t* packed, size_t packedSize, uint64_t size, std::string& out);

private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

} // namespace vellisk::patch
