// The EDC's folding (edc_clmul.cpp, edc_vpclmul.cpp): its constants, x^n modulo the EDC's
// polynomial reflected as the registers hold it, and the 128-bit step both code paths end with.
// Included only by files built with carry-less multiplication.
#pragma once
#include "tools/cdxa/code_paths.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace vellisk::cdxa::detail {
namespace {

constexpr uint64_t kPolynomial = 0x18001801BULL; // x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1

constexpr uint64_t PowerOfXMod(unsigned n) {
  uint64_t remainder = 1;
  for (unsigned i = 0; i < n; ++i) {
    remainder <<= 1;
    if (remainder & (1ULL << 32)) remainder ^= kPolynomial;
  }
  return remainder;
}

constexpr uint64_t Reflect(uint64_t value) {
  uint64_t reflected = 0;
  for (int bit = 0; bit < 64; ++bit)
    if (value >> bit & 1) reflected |= 1ULL << (63 - bit);
  return reflected;
}

struct FoldConstants {
  uint64_t high; // multiplies the low half of the register (the high coefficients)
  uint64_t low;
};

// For a block D bits before the end (see edc_clmul.cpp).
constexpr FoldConstants ConstantsFor(unsigned distance) {
  return {Reflect(PowerOfXMod(distance + 63)), Reflect(PowerOfXMod(distance - 1))};
}

// A block 128 bits before the next: the step every fold ends with.
constexpr FoldConstants kBy128 = ConstantsFor(128);

inline __m128i Register(const FoldConstants& k) {
  return _mm_set_epi64x(int64_t(k.low), int64_t(k.high));
}

inline __m128i Load16(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// Replaces `block` by its remainder carried 128 bits on (`constants` for that distance) and adds
// the block that follows.
inline __m128i Fold(__m128i block, __m128i constants, __m128i next) {
  const __m128i high = _mm_clmulepi64_si128(block, constants, 0x00);
  const __m128i low = _mm_clmulepi64_si128(block, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// Folds the whole blocks of the `size` bytes left at `data` into `folded`, then gives the EDC of
// the folded block followed by the bytes that do not fill one, by the table code.
inline uint32_t FinishFolding(__m128i folded, const uint8_t* data, size_t size) {
  const __m128i by128 = Register(kBy128);
  for (; size >= 16; data += 16, size -= 16) folded = Fold(folded, by128, Load16(data));
  alignas(16) uint8_t bytes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes), folded);
  return EdcUpdate(EdcUpdate(0, bytes, 16), data, size);
}

} // namespace
} // namespace vellisk::cdxa::detail
