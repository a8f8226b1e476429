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

#include <immintrin.h>

namespace vellisk::cdxa::detail {

namespace {

constexpr FoldConstants kBy128 = ConstantsFor(128);
constexpr FoldConstants kBy512 = ConstantsFor(512);

inline __m128i Constants(const FoldConstants& k) {
  return _mm_set_epi32(int(uint32_t(k.low >> 32)), int(uint32_t(k.low)),
                       int(uint32_t(k.high >> 32)), int(uint32_t(k.high)));
}

inline __m128i Load(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline __m128i Fold(__m128i block, __m128i constants, __m128i next) {
  const __m128i high = _mm_clmulepi64_si128(block, constants, 0x00);
  const __m128i low = _mm_clmulepi64_si128(block, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

} // namespace

uint32_t EdcClmul(const uint8_t* data, size_t size) {
  if (size < 128) return EdcUpdate(0, data, size);
  __m128i a0 = Load(data), a1 = Load(data + 16), a2 = Load(data + 32), a3 = Load(data + 48);
  data += 64;
  size -= 64;
  const __m128i by512 = Constants(kBy512);
  for (; size >= 64; data += 64, size -= 64) {
    a0 = Fold(a0, by512, Load(data));
    a1 = Fold(a1, by512, Load(data + 16));
    a2 = Fold(a2, by512, Load(data + 32));
    a3 = Fold(a3, by512, Load(data + 48));
  }
  const __m128i by128 = Constants(kBy128);
  __m128i a = Fold(Fold(Fold(a0, by128, a1), by128, a2), by128, a3);
  for (; size >= 16; data += 16, size -= 16) a = Fold(a, by128, Load(data));
  alignas(16) uint8_t folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), a);
  return EdcUpdate(EdcUpdate(0, folded, 16), data, size);
}

} // namespace vellisk::cdxa::detail
