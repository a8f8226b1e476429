// The EDC folded as in edc_clmul.cpp, two blocks to a 256-bit register: eight blocks side by side
// 1024 bits ahead, then into one block in order.
#include "tools/cdxa/code_paths.h"
#include "tools/cdxa/edc_fold.h"

#include <immintrin.h>

namespace vellisk::cdxa::detail {

namespace {

// 1024 bits are the 128 bytes that one round of four registers reads.
constexpr FoldConstants kBy1024 = ConstantsFor(1024);

inline __m256i Load32(const uint8_t* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Folds the two 128-bit lanes independently, each as the 128-bit Fold does.
inline __m256i Fold(__m256i blocks, __m256i constants, __m256i next) {
  const __m256i high = _mm256_clmulepi64_epi128(blocks, constants, 0x00);
  const __m256i low = _mm256_clmulepi64_epi128(blocks, constants, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(high, low), next);
}

} // namespace

uint32_t EdcVpclmul(const uint8_t* data, size_t size) {
  // From 256 bytes on, the loop below runs at least once; shorter input goes to the 128-bit path.
  if (size < 256) return EdcClmul(data, size);
  __m256i a0 = Load32(data), a1 = Load32(data + 32), a2 = Load32(data + 64), a3 = Load32(data + 96);
  data += 128;
  size -= 128;
  // Arguments run from the highest quarter down, so both lanes get the layout of Register: `high`
  // in the low half, `low` in the high half.
  const __m256i by1024 = _mm256_set_epi64x(int64_t(kBy1024.low), int64_t(kBy1024.high),
                                           int64_t(kBy1024.low), int64_t(kBy1024.high));
  for (; size >= 128; data += 128, size -= 128) {
    a0 = Fold(a0, by1024, Load32(data));
    a1 = Fold(a1, by1024, Load32(data + 32));
    a2 = Fold(a2, by1024, Load32(data + 64));
    a3 = Fold(a3, by1024, Load32(data + 96));
  }
  const __m128i by128 = Register(kBy128);
  // The low lane holds the earlier bytes, so it is folded onto the upper lane, then onto a1, and
  // so on. Another order would give blocks the wrong distance.
  __m128i a = _mm256_castsi256_si128(a0);
  a = Fold(a, by128, _mm256_extracti128_si256(a0, 1));
  a = Fold(Fold(a, by128, _mm256_castsi256_si128(a1)), by128, _mm256_extracti128_si256(a1, 1));
  a = Fold(Fold(a, by128, _mm256_castsi256_si128(a2)), by128, _mm256_extracti128_si256(a2, 1));
  a = Fold(Fold(a, by128, _mm256_castsi256_si128(a3)), by128, _mm256_extracti128_si256(a3, 1));
  // For 300 bytes, 44 remain here: two more blocks are folded and 12 bytes go through the table.
  return FinishFolding(a, data, size);
}

} // namespace vellisk::cdxa::detail
