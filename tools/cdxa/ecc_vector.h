// P and Q parity with whole vectors of byte lanes, for a vector type V of 16 or 32 bytes (see
// ecc_ssse3.cpp, ecc_avx2.cpp). Included by one file per instruction set; everything here is in
// an unnamed namespace so that each keeps its own copy, compiled for its own instructions.
//
// The protected bytes are 26 rows of 43 sixteen-bit words (24 rows of data and header, then P's
// two rows); each byte of a word belongs to its own codes. P's vectors are the columns of the
// first 24 rows: rows are contiguous, so a row is a vector of lanes and the sums run down rows.
// Q's vector n takes word (row (n + c) mod 26, column c) at step c. Each row is laid in a
// zero-padded buffer so that a load from column r - 25 of row r puts word (r, c) in lane
// u = c - r + 25 (0..67): lane u then collects diagonal (25 - u) mod 26 from every row, and the
// weighted sum a^(44 - c) = a^(44 - u) a^(25 - r) becomes a Horner sum over the rows, times a
// factor of the lane. Both codes solve, per vector, A + p + q = 0 and B + a p + q = 0 with A the
// plain and B the weighted sum: p = (A + B) / (a + 1), q = A + p.
#pragma once
#include "tools/cdxa/sector_format.h"

#include <array>
#include <cstring>

namespace vellisk::cdxa::detail {
namespace {

constexpr uint8_t Times(uint8_t a, uint8_t b) { // in GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1
  uint8_t product = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (b >> bit & 1) product ^= a;
    a = uint8_t((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
  }
  return product;
}

constexpr uint8_t AlphaPower(int exponent) { // a = x, of order 255
  uint8_t value = 1;
  for (int i = 0; i < (exponent % 255 + 255) % 255; ++i) value = Times(value, 2);
  return value;
}

constexpr uint8_t Inverse(uint8_t value) {
  for (unsigned candidate = 1; candidate < 256; ++candidate)
    if (Times(value, uint8_t(candidate)) == 1) return uint8_t(candidate);
  return 0;
}

// A product by a constant as two look-ups of 16 entries, by the low and the high nibble.
struct NibbleTables {
  uint8_t low[16];
  uint8_t high[16];
};

constexpr NibbleTables TablesFor(uint8_t factor) {
  NibbleTables tables{};
  for (unsigned i = 0; i < 16; ++i) {
    tables.low[i] = Times(factor, uint8_t(i));
    tables.high[i] = Times(factor, uint8_t(i << 4));
  }
  return tables;
}

constexpr uint8_t kOverAlphaPlusOne = Inverse(3);
alignas(16) constexpr NibbleTables kDivide = TablesFor(kOverAlphaPlusOne);
alignas(16) constexpr NibbleTables kLaneGroup1 = TablesFor(AlphaPower(-26));
alignas(16) constexpr NibbleTables kLaneGroup2 = TablesFor(AlphaPower(-52));

// Lane L of Q's folded weighted sums (word v = L / 2) is multiplied by a^(44 - v), bit by bit of
// that factor: entry b marks the lanes whose factor has bit b. 64 lanes cover the folded vectors
// of either width.
constexpr size_t kFoldLanes = 64;
constexpr std::array<std::array<uint8_t, kFoldLanes>, 8> MakeLaneFactorBits() {
  std::array<std::array<uint8_t, kFoldLanes>, 8> bits{};
  for (size_t lane = 0; lane < 52; ++lane) {
    const uint8_t factor = AlphaPower(44 - int(lane / 2));
    for (size_t b = 0; b < 8; ++b) bits[b][lane] = (factor >> b & 1) ? 0xFF : 0;
  }
  return bits;
}
alignas(32) constexpr auto kLaneFactorBits = MakeLaneFactorBits();

constexpr size_t kRowWords = 43;
constexpr size_t kRowBytes = 2 * kRowWords; // 86
constexpr size_t kDataRows = 24;
constexpr size_t kRows = 26;
constexpr size_t kPad = 50;                  // 25 zero words before each row
constexpr size_t kStride = kPad + kRowBytes; // 136: the next row's padding follows each row
constexpr size_t kQLaneBytes = 2 * 68;
constexpr size_t kQVectorBytes = 52; // 26 vectors, 2 bytes each

template <class V>
inline typename V::T TimesConstant(typename V::T value, const NibbleTables& tables) {
  const auto low = V::Shuffle(V::Table(tables.low), V::LowNibbles(value));
  const auto high = V::Shuffle(V::Table(tables.high), V::HighNibbles(value));
  return V::Xor(low, high);
}

template <class V> void ParityByVectors(uint8_t* sector) {
  constexpr size_t W = V::kWidth;
  constexpr size_t kPVectors = (kRowBytes + W - 1) / W;
  constexpr size_t kGroup = 3; // Q vectors worked at once: few enough registers for 32-bit x86
  constexpr size_t kQVectors = ((kQLaneBytes + W - 1) / W + kGroup - 1) / kGroup * kGroup;
  constexpr size_t kBufferSize = (kRows + 1) * kStride + kQVectors * W;
  using T = typename V::T;

  alignas(32) uint8_t rows[kBufferSize];
  for (size_t r = 0; r <= kRows; ++r) std::memset(rows + r * kStride, 0, kPad);
  std::memset(rows + kRows * kStride + kPad, 0, kBufferSize - kRows * kStride - kPad);
  uint8_t* const row0 = rows + kPad;
  std::memset(row0, 0, 4); // the header counts as zero
  std::memcpy(row0 + 4, sector + kSubheaderOffset, kRowBytes - 4);
  for (size_t r = 1; r < kDataRows; ++r)
    std::memcpy(row0 + r * kStride, sector + kHeaderOffset + r * kRowBytes, kRowBytes);

  // P: 86 lanes down the 24 data rows.
  T sum[kPVectors], horner[kPVectors];
  for (size_t k = 0; k < kPVectors; ++k) sum[k] = horner[k] = V::Zero();
  for (size_t r = 0; r < kDataRows; ++r)
    for (size_t k = 0; k < kPVectors; ++k) {
      const T value = V::Load(row0 + r * kStride + k * W);
      sum[k] = V::Xor(sum[k], value);
      horner[k] = V::Xor(V::MulAlpha(horner[k]), value);
    }
  alignas(32) uint8_t p[kPVectors * W];
  alignas(32) uint8_t q[kPVectors * W];
  for (size_t k = 0; k < kPVectors; ++k) {
    const T both = V::Xor(sum[k], V::MulAlpha(V::MulAlpha(horner[k])));
    const T first = TimesConstant<V>(both, kDivide);
    V::Store(p + k * W, first);
    V::Store(q + k * W, V::Xor(sum[k], first));
  }
  std::memcpy(row0 + kDataRows * kStride, p, kRowBytes);
  std::memcpy(row0 + (kDataRows + 1) * kStride, q, kRowBytes);
  std::memcpy(sector + kEccPOffset, p, kRowBytes);
  std::memcpy(sector + kEccPOffset + kRowBytes, q, kRowBytes);

  // Q: 68 word lanes, each row loaded from its column r - 25.
  alignas(32) uint8_t laneSum[kQVectors * W + 2 * kQVectorBytes];
  alignas(32) uint8_t laneHorner[kQVectors * W + 2 * kQVectorBytes];
  for (size_t k0 = 0; k0 < kQVectors; k0 += kGroup) {
    T s[kGroup], h[kGroup];
    for (size_t j = 0; j < kGroup; ++j) s[j] = h[j] = V::Zero();
    for (size_t r = 0; r < kRows; ++r) {
      const uint8_t* window = rows + r * kStride + 2 * r + k0 * W;
      for (size_t j = 0; j < kGroup; ++j) {
        const T value = V::Load(window + j * W);
        s[j] = V::Xor(s[j], value);
        h[j] = V::Xor(V::MulAlpha(h[j]), value);
      }
    }
    for (size_t j = 0; j < kGroup; ++j) {
      V::Store(laneSum + (k0 + j) * W, s[j]);
      V::Store(laneHorner + (k0 + j) * W, h[j]);
    }
  }
  std::memset(laneSum + kQLaneBytes, 0, sizeof(laneSum) - kQLaneBytes);
  std::memset(laneHorner + kQLaneBytes, 0, sizeof(laneHorner) - kQLaneBytes);

  // Lanes v, v + 26 and v + 52 hold the same vector; the later groups carry a^-26 and a^-52 more.
  // Then each lane's weighted sum takes its factor, and the same solve as P's gives both parities.
  constexpr size_t kFoldVectors = (kQVectorBytes + W - 1) / W;
  static_assert(kFoldVectors * W <= kFoldLanes, "the factor masks cover every folded lane");
  alignas(32) uint8_t first[kFoldVectors * W];
  alignas(32) uint8_t second[kFoldVectors * W];
  for (size_t k = 0; k < kFoldVectors; ++k) {
    const size_t at = k * W;
    const T a = V::Xor(V::Xor(V::Load(laneSum + at), V::Load(laneSum + kQVectorBytes + at)),
                       V::Load(laneSum + 2 * kQVectorBytes + at));
    T b = V::Xor(V::Xor(V::Load(laneHorner + at),
                        TimesConstant<V>(V::Load(laneHorner + kQVectorBytes + at), kLaneGroup1)),
                 TimesConstant<V>(V::Load(laneHorner + 2 * kQVectorBytes + at), kLaneGroup2));
    T weighted = V::Zero();
    for (size_t bit = 0; bit < 8; ++bit) {
      weighted = V::Xor(weighted, V::And(b, V::Load(kLaneFactorBits[bit].data() + at)));
      b = V::MulAlpha(b);
    }
    const T p = TimesConstant<V>(V::Xor(a, weighted), kDivide);
    V::Store(first + at, p);
    V::Store(second + at, V::Xor(a, p));
  }
  // Lane word v is Q's vector 25 - v.
  uint8_t* const out = sector + kEccQOffset;
  for (size_t v = 0; v < 26; ++v) {
    std::memcpy(out + 2 * (25 - v), first + 2 * v, 2);
    std::memcpy(out + kQVectorBytes + 2 * (25 - v), second + 2 * v, 2);
  }
}

} // namespace
} // namespace vellisk::cdxa::detail
