#include "tools/patch/adler32.h"

namespace vellisk::patch {

uint32_t Adler32(const uint8_t* bytes, size_t size) {
  constexpr uint32_t kBase = 65521;
  // 5552 bytes is the most that can be summed before b passes 32 bits.
  constexpr size_t kStretch = 5552;
  uint32_t a = 1, b = 0;
  while (size > 0) {
    const size_t n = size < kStretch ? size : kStretch;
    for (size_t i = 0; i < n; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
    bytes += n;
    size -= n;
  }
  return (b << 16) | a;
}

} // namespace vellisk::patch
