// The codecs of a CHD's hunks, each giving exactly `size` bytes or false. Deflate is zlib's, LZMA
// liblzma's, FLAC libFLAC's; a build without a library has a stand-in that says it is missing
// (CMake chooses the file), and the reader then names the command that converts the CHD.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vellisk::ripcd {

// Raw deflate (no zlib header), as CHDs hold it.
bool InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t size);

// LZMA without a header or end marker, coded with the properties that a CHD's writer derives from
// the hunk's size (lc 3, lp 0, pb 2, a dictionary of at least `size`).
bool LzmaAvailable();
bool InflateLzma(const uint8_t* in, size_t inSize, uint8_t* out, size_t size);

// FLAC frames of 16-bit stereo at 44.1 kHz without the stream's header, as a CD hunk holds its
// sectors' bytes: the samples written big-endian. `used` says how many input bytes the frames took.
bool FlacAvailable();
bool InflateFlac(const uint8_t* in, size_t inSize, uint8_t* out, size_t size, size_t& used);

} // namespace vellisk::ripcd
