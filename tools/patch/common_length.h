// How many bytes two spans have in common from their start: the step that the matcher extends
// every copy by and the PPF writer finds every change with.
#pragma once
#include <cstdint>
#include <cstring>

namespace vellisk::patch {

inline uint64_t CommonLength(const uint8_t* a, const uint8_t* b, uint64_t limit) {
  uint64_t n = 0;
  // 32 bytes a step while they agree (most of a moved sector), then 8, then one.
  while (n + 32 <= limit) {
    uint64_t x[4], y[4];
    std::memcpy(x, a + n, 32);
    std::memcpy(y, b + n, 32);
    if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) break;
    n += 32;
  }
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) break;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

} // namespace vellisk::patch
