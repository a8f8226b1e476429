/*
 * Inflates one raw deflate stream in a single call and reports success only when the output is
 * filled to the last byte.
 */
#include "tools/ripcd/chd_codecs.h"

#include <zlib.h>

#include <climits>

namespace vellisk::ripcd {

bool InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
  if (inSize > UINT_MAX || size > UINT_MAX) return false;
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = uInt(inSize);
  stream.next_out = out;
  stream.avail_out = uInt(size);
  const int result = inflate(&stream, Z_FINISH);
  // Only a full output counts, whichever of these codes zlib stopped with.
  const bool whole =
      (result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR) && stream.avail_out == 0;
  inflateEnd(&stream);
  return whole;
}

} // namespace vellisk::ripcd
