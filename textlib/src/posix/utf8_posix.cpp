// UTF-8 conversion with the results of the Win32 calls for code page 65001 without flags. A
// malformed sequence becomes one U+FFFD: a byte that cannot start a sequence on its own; a lead
// byte whose second byte is a continuation byte outside the lead's range (overlong forms,
// surrogates, values past U+10FFFF) together with that byte; a sequence cut short together with
// the continuation bytes it has.
#include <climits>

#include "../text_services.h"

namespace textlib {
namespace {

const GChar Replacement = 0xFFFD;

// Collects the output; with no room given it only counts.
class UnitSink {
public:
  UnitSink(GChar* units, int capacity) : m_units(units), m_capacity(capacity) {}
  bool Put(unsigned value) {
    if (m_count == INT_MAX) return m_failed = true, false;
    if (m_capacity > 0) {
      if (m_count >= m_capacity) return m_failed = true, false;
      m_units[m_count] = static_cast<GChar>(value);
    }
    ++m_count;
    return true;
  }
  int Result() const { return m_failed ? 0 : m_count; }

private:
  GChar* m_units;
  int m_capacity;
  int m_count = 0;
  bool m_failed = false;
};

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

struct LeadByte {
  int continuations;       // 0 when the byte cannot start a sequence
  unsigned char low, high; // the range allowed for the second byte
};

LeadByte Classify(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

// Decodes one sequence at p (p[0] >= 0x80); returns the code point or Replacement and advances p.
unsigned DecodeSequence(const unsigned char*& p) {
  LeadByte lead = Classify(*p);
  if (lead.continuations == 0) {
    ++p;
    return Replacement;
  }
  unsigned value = *p++ & (0x3F >> lead.continuations);
  if (!IsContinuation(*p)) return Replacement;
  if (*p < lead.low || *p > lead.high) {
    ++p;
    return Replacement;
  }
  for (int left = lead.continuations; left > 0; --left) {
    if (!IsContinuation(*p)) return Replacement;
    value = (value << 6) | (*p++ & 0x3F);
  }
  return value;
}

bool PutUtf8(char* bytes, int capacity, int& count, unsigned value) {
  unsigned char encoded[4];
  int n;
  if (value < 0x80) {
    encoded[0] = static_cast<unsigned char>(value);
    n = 1;
  } else if (value < 0x800) {
    encoded[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
    encoded[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    n = 2;
  } else if (value < 0x10000) {
    encoded[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
    encoded[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
    encoded[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    n = 3;
  } else {
    encoded[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
    encoded[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
    encoded[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
    encoded[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
    n = 4;
  }
  if (count > INT_MAX - n) return false;
  if (capacity > 0) {
    if (count + n > capacity) return false;
    for (int i = 0; i < n; ++i) bytes[count + i] = static_cast<char>(encoded[i]);
  }
  count += n;
  return true;
}

} // namespace

int Utf8ToUnits(const char* bytes, GChar* units, int capacity) {
  if (!bytes || capacity < 0) return 0;
  UnitSink sink(units, capacity);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
  for (;;) {
    if (*p < 0x80) {
      if (!sink.Put(*p)) break;
      if (*p++ == 0) break;
      continue;
    }
    unsigned value = DecodeSequence(p);
    bool stored = value < 0x10000 ? sink.Put(value)
                                  : sink.Put(0xD800 + ((value - 0x10000) >> 10)) &&
                                        sink.Put(0xDC00 + (value & 0x3FF));
    if (!stored) break;
  }
  return sink.Result();
}

int UnitsToUtf8(const GChar* units, char* bytes, int capacity) {
  if (!units || capacity < 0) return 0;
  int count = 0;
  for (const GChar* p = units;; ++p) {
    unsigned value = *p;
    if (value >= 0xD800 && value <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      value = 0x10000 + ((value - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (value >= 0xD800 && value <= 0xDFFF) {
      value = Replacement;
    }
    if (!PutUtf8(bytes, capacity, count, value)) return 0;
    if (value == 0) return count;
  }
}

} // namespace textlib
