/*
 * Turns fuzz bytes into arguments for string operations, and computes text results on plain
 * standard strings to compare against. OpReader spends one byte on a choice or a length and
 * further bytes on the value, so the same input gives the same operations. The free functions keep
 * no state.
 */
#include "fuzz/common/model_text.h"

#include <climits>

namespace vellisk::fuzzing {

// length must be at least 0, because case 5 divides by length + 1.
int OpReader::Position(int length) {
  const uint8_t kind = Byte();
  switch (kind % 10) {
  case 0: return -1;
  case 1: return 0;
  case 2: return length;
  case 3: return length + 1;
  case 4: return length - 1;
  case 5: return Byte() % (length + 1);
  case 6: return int(Byte()) - 128;
  // Bit 16 picks the sign: 7 gives INT_MIN, 17 gives INT_MAX.
  case 7: return kind & 16 ? INT_MAX : INT_MIN;
  case 8: return kind & 16 ? 0x7FFFFFFE : INT_MIN + 1;
  default: return length / 2;
  }
}

int OpReader::Count(int limit) {
  const uint8_t kind = Byte();
  if (kind % 8 == 0) return -1;
  // Gives -2 to -6; -1 has its own case above, as callers may treat it specially.
  if (kind % 8 == 1) return -int(Byte() % 5) - 2;
  // One byte is the source, so a count stays at or below 255 even under a larger limit. A limit of
  // 0 or less gives 0 without reading that byte.
  return limit <= 0 ? 0 : Byte() % (limit + 1);
}

Units OpReader::Text(size_t most) {
  static const char16_t kAlphabet[] = {u'a',   u'b',   u'A',   u'B',   u' ',  0,    u'x',   u'%',
                                       0x00A0, 0x3000, 0xFFFF, 0x00E9, u'\t', u'Z', 0xD800, u'z'};
  const size_t length = Byte() % (most + 1);
  Units text;
  for (size_t i = 0; i < length; ++i) text += kAlphabet[Byte() % 16];
  return text;
}

std::string OpReader::Bytes(size_t most) {
  const size_t length = Byte() % (most + 1);
  std::string bytes;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = Byte();
    // Mostly a few letters, so that texts repeat; sometimes any byte.
    bytes += char(b & 128 ? b : "abAB x\0\xe9"[b % 8]);
  }
  return bytes;
}

Units UpToZero(const Units& text) {
  const size_t zero = text.find(char16_t(0));
  return zero == Units::npos ? text : text.substr(0, zero);
}

Units Widened(const std::string& bytes) {
  Units units;
  for (unsigned char b : bytes) units += char16_t(b);
  return units;
}

bool IsWhiteSpace(char16_t unit) {
  if ((unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0xA0) return true;
  // The spaces of the system's character types from U+0100 on (0xFFFF never).
  return unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
         unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

std::string Utf8Of(const std::vector<char32_t>& points) {
  std::string bytes;
  for (char32_t p : points) {
    if (p < 0x80) {
      bytes += char(p);
    } else if (p < 0x800) {
      bytes += char(0xC0 | (p >> 6));
      bytes += char(0x80 | (p & 0x3F));
    } else if (p < 0x10000) {
      // U+20AC takes this branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
      bytes += char(0xE0 | (p >> 12));
      bytes += char(0x80 | ((p >> 6) & 0x3F));
      bytes += char(0x80 | (p & 0x3F));
    } else {
      bytes += char(0xF0 | (p >> 18));
      bytes += char(0x80 | ((p >> 12) & 0x3F));
      bytes += char(0x80 | ((p >> 6) & 0x3F));
      bytes += char(0x80 | (p & 0x3F));
    }
  }
  return bytes;
}

Units Utf16Of(const std::vector<char32_t>& points) {
  Units units;
  for (char32_t p : points) {
    if (p < 0x10000) {
      units += char16_t(p);
    } else {
      // U+1F600 leaves 0xF600 after the subtraction: the upper ten bits, 0x3D, give D83D and the
      // lower ten, 0x200, give DE00.
      units += char16_t(0xD800 + ((p - 0x10000) >> 10));
      units += char16_t(0xDC00 + ((p - 0x10000) & 0x3FF));
    }
  }
  return units;
}

Units Decimal(int value) { return Widened(std::to_string(value)); }

} // namespace vellisk::fuzzing
