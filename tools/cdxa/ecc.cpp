// P and Q parity by byte lanes: the 2064 protected bytes are 1032 sixteen-bit words whose high and
// low bytes form two independent codes, so each code vector is one byte lane and 8 lanes are worked
// in one 64-bit word. Every vector (d0 .. dk-1, p, q) satisfies
//   d0 + ... + dk-1 + p + q = 0   and   d0 a^(k+1) + ... + dk-1 a^2 + p a + q = 0
// over GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1 and a = x. With A the plain sum and B the weighted sum
// of the data, p = (A + B) / (a + 1) and q = A + p.
#include "tools/cdxa/code_paths.h"

#include "tools/cdxa/sector_format.h"

#include <array>
#include <cstring>

namespace vellisk::cdxa {

namespace {

constexpr size_t kProtectedSize = 2064; // header, sub-header, user data, EDC
constexpr size_t kPSize = 172;
constexpr size_t kQSize = 104;
constexpr size_t kPRowBytes =
    86; // P: 43 word columns of 24 words; a row of the columns is contiguous
constexpr size_t kPRows = 24;
constexpr size_t kQLanes = 52; // Q: 26 word diagonals of 43 words over the data and P
constexpr size_t kQSteps = 43;
constexpr size_t kQWords = 1118;

inline uint64_t MulAlpha(uint64_t lanes) {
  const uint64_t high = lanes & 0x8080808080808080ULL;
  return ((lanes & 0x7F7F7F7F7F7F7F7FULL) << 1) ^ ((high >> 7) * 0x1D);
}

inline uint64_t Load64(const uint8_t* bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, 8);
  return value;
}

inline uint16_t Load16(const uint8_t* bytes) {
  uint16_t value;
  std::memcpy(&value, bytes, 2);
  return value;
}

inline void Store64(uint8_t* bytes, uint64_t value) { std::memcpy(bytes, &value, 8); }

constexpr std::array<uint8_t, 256> MakeDivideByAlphaPlusOne() {
  std::array<uint8_t, 256> table{};
  for (unsigned y = 0; y < 256; ++y) {
    const uint8_t product = uint8_t(((y << 1) ^ ((y & 0x80) ? 0x1D : 0) ^ y) & 0xFF);
    table[product] = uint8_t(y);
  }
  return table;
}

constexpr std::array<uint8_t, 256> kDivideByAlphaPlusOne = MakeDivideByAlphaPlusOne();

// Byte offset of the word that diagonal n takes at step m: word (44 m + 43 n) mod 1118.
constexpr std::array<std::array<uint16_t, 26>, kQSteps> MakeQOffsets() {
  std::array<std::array<uint16_t, 26>, kQSteps> offsets{};
  for (size_t m = 0; m < kQSteps; ++m)
    for (size_t n = 0; n < 26; ++n) offsets[m][n] = uint16_t(2 * ((44 * m + 43 * n) % kQWords));
  return offsets;
}

constexpr auto kQOffsets = MakeQOffsets();

// Finishes lanes whose plain sum and Horner accumulation over k data values are known; the
// accumulation carries a^(k-1) on d0, so two more steps give B.
void FinishParity(const uint64_t* sum, const uint64_t* horner, size_t words, size_t lanes,
                  uint8_t* p, uint8_t* q) {
  uint8_t sums[96];
  uint8_t weighted[96];
  for (size_t w = 0; w < words; ++w) {
    Store64(sums + 8 * w, sum[w]);
    Store64(weighted + 8 * w, sum[w] ^ MulAlpha(MulAlpha(horner[w])));
  }
  for (size_t lane = 0; lane < lanes; ++lane) {
    p[lane] = kDivideByAlphaPlusOne[weighted[lane]];
    q[lane] = uint8_t(sums[lane] ^ p[lane]);
  }
}

} // namespace

void detail::EccPortable(uint8_t* sector) {
  // The protected bytes with a zero header, then P, then Q; the tail gives room for the last
  // row's whole-word loads.
  alignas(8) uint8_t area[kProtectedSize + kPSize + kQSize + 16];
  std::memset(area, 0, 4);
  std::memcpy(area + 4, sector + kSubheaderOffset, kProtectedSize - 4);
  std::memset(area + kProtectedSize, 0, sizeof(area) - kProtectedSize);

  constexpr size_t kPWords = (kPRowBytes + 7) / 8; // 11, the last two lanes unused
  uint64_t sum[kPWords] = {};
  uint64_t horner[kPWords] = {};
  for (size_t row = 0; row < kPRows; ++row) {
    const uint8_t* bytes = area + row * kPRowBytes;
    for (size_t w = 0; w < kPWords; ++w) {
      const uint64_t value = Load64(bytes + 8 * w);
      sum[w] ^= value;
      horner[w] = MulAlpha(horner[w]) ^ value;
    }
  }
  uint8_t* p = area + kProtectedSize;
  FinishParity(sum, horner, kPWords, kPRowBytes, p, p + kPRowBytes);

  constexpr size_t kQWordsPerStep = (kQLanes + 7) / 8; // 7, the last four lanes unused
  uint64_t qSum[kQWordsPerStep] = {};
  uint64_t qHorner[kQWordsPerStep] = {};
  for (size_t step = 0; step < kQSteps; ++step) {
    const auto& offsets = kQOffsets[step];
    // Four diagonals' words to a lane word, put together in registers: a word stored in pieces
    // and loaded whole would wait for the pieces.
    for (size_t w = 0; w < kQWordsPerStep; ++w) {
      uint64_t value = 0;
      for (size_t k = 0; k < 4 && 4 * w + k < 26; ++k)
        value |= uint64_t(Load16(area + offsets[4 * w + k])) << (16 * k);
      qSum[w] ^= value;
      qHorner[w] = MulAlpha(qHorner[w]) ^ value;
    }
  }
  uint8_t* q = area + kProtectedSize + kPSize;
  FinishParity(qSum, qHorner, kQWordsPerStep, kQLanes, q, q + kQLanes);

  std::memcpy(sector + kEccPOffset, area + kProtectedSize, kPSize + kQSize);
}

} // namespace vellisk::cdxa
