// The EDC by folding: the bytes are read as a polynomial over GF(2) and only its remainder modulo
// P(x) matters, so a 128-bit block A = H x^64 + L standing D bits before the end may be replaced
// by H (x^(D+64) mod P) + L (x^D mod P), a product of at most 96 bits. Four blocks are folded side
// by side 512 bits ahead, then into one; its 16 bytes, followed by the bytes that did not fill a
// block, give the remainder through the table code.
//
// Bits come least significant first, so a register holds the polynomial reflected: bit k of a
// 64-bit half is the coefficient of x^(63-k). The carry-less product of two reflected halves is
// the reflected product times x, which the constants absorb (x^(D+63) and x^(D-1)).
#include "tools/cdxa/code_paths.h"
#include "tools/cdxa/edc_fold.h"

namespace vellisk::cdxa::detail {

namespace {

constexpr FoldConstants kBy512 = ConstantsFor(512);

} // namespace

uint32_t EdcClmul(const uint8_t* data, size_t size) {
  if (size < 128) return EdcUpdate(0, data, size);
  __m128i a0 = Load16(data), a1 = Load16(data + 16), a2 = Load16(data + 32), a3 = Load16(data + 48);
  data += 64;
  size -= 64;
  const __m128i by512 = Register(kBy512);
  for (; size >= 64; data += 64, size -= 64) {
    a0 = Fold(a0, by512, Load16(data));
    a1 = Fold(a1, by512, Load16(data + 16));
    a2 = Fold(a2, by512, Load16(data + 32));
    a3 = Fold(a3, by512, Load16(data + 48));
  }
  const __m128i by128 = Register(kBy128);
  return FinishFolding(Fold(Fold(Fold(a0, by128, a1), by128, a2), by128, a3), data, size);
}

} // namespace vellisk::cdxa::detail
