#include "units.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace textlib {

void ThrowTooLong() { throw std::length_error("string too long"); }

void ThrowBadPosition() { throw std::out_of_range("invalid string position"); }

void ThrowNoMemory() { throw std::bad_alloc(); }

int TextLength(const GChar* text) {
  const GChar* p = text;
  while (*p) {
    if (p - text >= MaxLength) ThrowTooLong();
    ++p;
  }
  return static_cast<int>(p - text);
}

int LengthWithin(const GChar* units, int limit) {
  int found = FindUnit(units, limit, 0);
  return found < 0 ? limit : found;
}

int FindUnit(const GChar* units, int count, GChar unit) {
  for (int i = 0; i < count; ++i)
    if (units[i] == unit) return i;
  return -1;
}

namespace {

// Whether `units` at i holds the whole needle (its first unit already matched).
bool MatchesAt(const GChar* units, int i, const GChar* needle, int needleLength) {
  int matched = 1;
  while (matched < needleLength && units[i + matched] == needle[matched]) ++matched;
  return matched == needleLength;
}

} // namespace

int FindUnits(const GChar* units, int count, const GChar* needle, int needleLength) {
  const GChar first = needle[0];
  const int lastStart = count - needleLength;
  // A machine word of units at a time: a lane equal to the first unit becomes zero after the
  // exclusive or, and the zero-lane test flags it (and at worst some lanes above it, which are
  // checked one by one as well).
  typedef size_t Word;
  const int lanes = sizeof(Word) / sizeof(GChar);
  const Word ones = ~Word(0) / 0xFFFF, highs = ones << 15;
  const Word pattern = first * ones;
  int i = 0;
  for (; i + lanes <= lastStart + 1; i += lanes) {
    Word word;
    std::memcpy(&word, units + i, sizeof word);
    Word x = word ^ pattern;
    if (((x - ones) & ~x & highs) == 0) continue;
    for (int k = i; k < i + lanes; ++k)
      if (units[k] == first && MatchesAt(units, k, needle, needleLength)) return k;
  }
  for (; i <= lastStart; ++i)
    if (units[i] == first && MatchesAt(units, i, needle, needleLength)) return i;
  return -1;
}

bool InSet(const GChar* set, GChar unit) {
  for (; *set; ++set)
    if (*set == unit) return true;
  return false;
}

} // namespace textlib
