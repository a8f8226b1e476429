#include "tests/tools/sector_checker.h"

#include <cstring>

namespace vellisk::testing {

namespace {

// Carry-less product of two polynomials over GF(2), bit i the coefficient of x^i.
uint64_t PolynomialProduct(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (b >> bit & 1) product ^= a << bit;
  return product;
}

const uint64_t kEdcPolynomial = PolynomialProduct((1ull << 16) | (1ull << 15) | (1ull << 2) | 1,
                                                  (1ull << 16) | (1ull << 2) | (1ull << 1) | 1);

// GF(2^8) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1; the primitive element a = x = 2.
uint8_t FieldProduct(uint8_t a, uint8_t b) {
  unsigned x = a;
  uint8_t product = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (b >> bit & 1) product ^= uint8_t(x);
    x <<= 1;
    if (x & 0x100) x ^= 0x11D;
  }
  return product;
}

uint8_t AlphaPower(int exponent) {
  uint8_t value = 1;
  for (int i = 0; i < exponent; ++i) value = FieldProduct(value, 2);
  return value;
}

// A vector v0 .. vn-1 meets H = [1 1 .. 1; a^(n-1) .. a 1] when both syndromes are zero.
bool SyndromesZero(const uint8_t* values, int count) {
  uint8_t plain = 0;
  uint8_t weighted = 0;
  for (int i = 0; i < count; ++i) {
    plain ^= values[i];
    weighted ^= FieldProduct(AlphaPower(count - 1 - i), values[i]);
  }
  return plain == 0 && weighted == 0;
}

uint8_t FromBcd(uint8_t value) { return uint8_t((value >> 4) * 10 + (value & 0x0F)); }

} // namespace

const char* VerdictName(SectorVerdict verdict) {
  switch (verdict) {
  case SectorVerdict::Good: return "good";
  case SectorVerdict::Form2NoEdc: return "Form 2 without EDC";
  case SectorVerdict::BadSync: return "bad sync";
  case SectorVerdict::BadAddress: return "bad address";
  case SectorVerdict::BadMode: return "bad mode";
  case SectorVerdict::SubheadersDiffer: return "sub-header copies differ";
  case SectorVerdict::BadEdc: return "bad EDC";
  case SectorVerdict::BadEcc: return "bad ECC";
  }
  return "?";
}

// The code word is the covered bytes, then the EDC bytes, each byte least significant bit first;
// the first bit is the highest power. Long division leaves the remainder in `remainder`.
bool EdcHolds(const uint8_t* covered, size_t size, const uint8_t* stored) {
  uint64_t remainder = 0;
  auto shiftIn = [&](uint8_t byte) {
    for (int bit = 0; bit < 8; ++bit) {
      remainder = (remainder << 1) | (byte >> bit & 1);
      if (remainder >> 32 & 1) remainder ^= kEdcPolynomial;
    }
  };
  for (size_t i = 0; i < size; ++i) shiftIn(covered[i]);
  for (int i = 0; i < 4; ++i) shiftIn(stored[i]);
  return remainder == 0;
}

// Bytes 12-2351 as 1170 sixteen-bit words S(0) .. S(1169), the header words taken as zero; byte j
// (0 or 1) of each word makes its own code. P: 43 vectors S(43 m + n), m = 0 .. 25. Q: 26 vectors
// S((44 m + 43 n) mod 1118), m = 0 .. 42, then S(1118 + n) and S(1144 + n).
bool EccHolds(const uint8_t* raw) {
  uint8_t area[2340];
  std::memcpy(area, raw + 12, sizeof(area));
  std::memset(area, 0, 4);
  auto byteOf = [&](int word, int half) { return area[2 * word + half]; };
  uint8_t vector[45];
  for (int half = 0; half < 2; ++half) {
    for (int n = 0; n < 43; ++n) {
      for (int m = 0; m < 26; ++m) vector[m] = byteOf(43 * m + n, half);
      if (!SyndromesZero(vector, 26)) return false;
    }
    for (int n = 0; n < 26; ++n) {
      for (int m = 0; m < 43; ++m) vector[m] = byteOf((44 * m + 43 * n) % 1118, half);
      vector[43] = byteOf(1118 + n, half);
      vector[44] = byteOf(1144 + n, half);
      if (!SyndromesZero(vector, 45)) return false;
    }
  }
  return true;
}

SectorVerdict CheckSector(const uint8_t* raw, uint32_t sector) {
  if (raw[0] != 0 || raw[11] != 0) return SectorVerdict::BadSync;
  for (int i = 1; i < 11; ++i)
    if (raw[i] != 0xFF) return SectorVerdict::BadSync;
  const uint32_t address = sector + 150;
  if (FromBcd(raw[12]) != address / 4500 || FromBcd(raw[13]) != address / 75 % 60 ||
      FromBcd(raw[14]) != address % 75)
    return SectorVerdict::BadAddress;
  if (raw[15] != 2) return SectorVerdict::BadMode;
  if (std::memcmp(raw + 16, raw + 20, 4) != 0) return SectorVerdict::SubheadersDiffer;
  const bool form2 = raw[18] & 0x20;
  if (form2) {
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    if (std::memcmp(raw + 2348, kZero, 4) == 0) return SectorVerdict::Form2NoEdc;
    return EdcHolds(raw + 16, 2332, raw + 2348) ? SectorVerdict::Good : SectorVerdict::BadEdc;
  }
  if (!EdcHolds(raw + 16, 2056, raw + 2072)) return SectorVerdict::BadEdc;
  return EccHolds(raw) ? SectorVerdict::Good : SectorVerdict::BadEcc;
}

} // namespace vellisk::testing
