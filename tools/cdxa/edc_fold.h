// The constants of the EDC's folding (edc_clmul.cpp, edc_vpclmul.cpp): x^n modulo the EDC's
// polynomial, reflected as the registers hold it.
#pragma once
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

} // namespace
} // namespace vellisk::cdxa::detail
