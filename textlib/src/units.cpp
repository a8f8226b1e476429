#include "units.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace textlib {

void ThrowTooLong() {
  throw std::length_error("string too long");
}

void ThrowBadPosition() {
  throw std::out_of_range("invalid string position");
}

void ThrowNoMemory() {
  throw std::bad_alloc();
}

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

int FindUnits(const GChar* units, int count, const GChar* needle, int needleLength) {
  const GChar first = needle[0];
  const size_t restBytes = (needleLength - 1) * sizeof(GChar);
  const int lastStart = count - needleLength;
  for (int i = 0; i <= lastStart; ++i) {
    if (units[i] != first) continue;
    if (std::memcmp(units + i + 1, needle + 1, restBytes) == 0) return i;
  }
  return -1;
}

bool InSet(const GChar* set, GChar unit) {
  for (; *set; ++set)
    if (*set == unit) return true;
  return false;
}

} // namespace textlib
