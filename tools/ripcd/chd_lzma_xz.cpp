#include "tools/ripcd/chd_codecs.h"

#include <lzma.h>

#include <vector>

namespace vellisk::ripcd {

bool LzmaAvailable() { return true; }

bool InflateLzma(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
  // The hunk's stream behind the 13-byte header of the .lzma form, which carries what the CHD
  // leaves out: the properties and the size it decodes to (so no end marker is needed).
  uint32_t dictionary = 4096;
  while (dictionary < size && dictionary < (1u << 30)) dictionary <<= 1;
  std::vector<uint8_t> stream(13 + inSize);
  stream[0] = (2 * 5 + 0) * 9 + 3; // pb 2, lp 0, lc 3
  for (int i = 0; i < 4; ++i) stream[1 + i] = uint8_t(dictionary >> (8 * i));
  for (int i = 0; i < 8; ++i) stream[5 + i] = uint8_t(uint64_t(size) >> (8 * i));
  std::copy(in, in + inSize, stream.begin() + 13);
  lzma_stream decoder = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&decoder, UINT64_MAX) != LZMA_OK) return false;
  decoder.next_in = stream.data();
  decoder.avail_in = stream.size();
  decoder.next_out = out;
  decoder.avail_out = size;
  const lzma_ret result = lzma_code(&decoder, LZMA_FINISH);
  const bool whole = (result == LZMA_STREAM_END || result == LZMA_OK) && decoder.avail_out == 0;
  lzma_end(&decoder);
  return whole;
}

} // namespace vellisk::ripcd
