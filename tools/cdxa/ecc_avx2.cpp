// The parity 32 bytes at a time (compiled with AVX2).
#include "tools/cdxa/code_paths.h"
#include "tools/cdxa/ecc_vector.h"

#include <immintrin.h>

namespace vellisk::cdxa::detail {

namespace {

// The 32-byte operations that ParityByVectors is built from.
struct Vector32 {
  using T = __m256i;
  static constexpr size_t kWidth = 32;
  static T Load(const uint8_t* at) {
    // Unaligned, because the parity loops load from row starts and shifted windows that are not
    // multiples of 32.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  }
  static void Store(uint8_t* at, T value) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
  }
  static T Zero() { return _mm256_setzero_si256(); }
  static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T MulAlpha(T value) {
    // As signed bytes, those with the top bit set are below zero and give a mask of 0xFF. Doubling
    // drops that bit and 0x1D replaces it: 0x80 becomes 0x1D, 0x40 becomes 0x80.
    const T carries = _mm256_cmpgt_epi8(_mm256_setzero_si256(), value);
    return _mm256_xor_si256(_mm256_add_epi8(value, value),
                            _mm256_and_si256(carries, _mm256_set1_epi8(0x1D)));
  }
  // The shuffle looks up within each 16-byte half, so both halves get the table.
  static T Table(const uint8_t* entries) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)));
  }
  static T Shuffle(T table, T index) { return _mm256_shuffle_epi8(table, index); }
  static T LowNibbles(T value) { return _mm256_and_si256(value, _mm256_set1_epi8(0x0F)); }
  static T HighNibbles(T value) {
    // The shift works on 16-bit units and pulls in bits from the neighbouring byte; the mask
    // clears them, leaving an index of 0 to 15.
    return _mm256_and_si256(_mm256_srli_epi16(value, 4), _mm256_set1_epi8(0x0F));
  }
};

} // namespace

void EccAvx2(uint8_t* sector) { ParityByVectors<Vector32>(sector); }

} // namespace vellisk::cdxa::detail
