// The parity 16 bytes at a time (compiled with SSSE3 for its byte shuffle).
#include "tools/cdxa/code_paths.h"
#include "tools/cdxa/ecc_vector.h"

#include <immintrin.h>

namespace vellisk::cdxa::detail {

namespace {

struct Vector16 {
  using T = __m128i;
  static constexpr size_t kWidth = 16;
  static T Load(const uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
  static void Store(uint8_t* at, T value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
  }
  static T Zero() { return _mm_setzero_si128(); }
  static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  // Times a: each byte doubled, x^8 reduced where the top bit was set.
  static T MulAlpha(T value) {
    const T carries = _mm_cmpgt_epi8(_mm_setzero_si128(), value);
    return _mm_xor_si128(_mm_add_epi8(value, value), _mm_and_si128(carries, _mm_set1_epi8(0x1D)));
  }
  static T Table(const uint8_t* entries) { return Load(entries); }
  static T Shuffle(T table, T index) { return _mm_shuffle_epi8(table, index); }
  static T LowNibbles(T value) { return _mm_and_si128(value, _mm_set1_epi8(0x0F)); }
  static T HighNibbles(T value) {
    return _mm_and_si128(_mm_srli_epi16(value, 4), _mm_set1_epi8(0x0F));
  }
};

} // namespace

void EccSsse3(uint8_t* sector) { ParityByVectors<Vector16>(sector); }

} // namespace vellisk::cdxa::detail
