// Unit-level helpers shared by the GString sources.
#pragma once

#include <cstddef>

#include "textlib_config.h"

namespace textlib {

const int MaxLength = 0x7FFFFFFE;

[[noreturn]] void ThrowTooLong();
[[noreturn]] void ThrowBadPosition();
[[noreturn]] void ThrowNoMemory();

// Units before the first zero; throws "string too long" past MaxLength.
int TextLength(const GChar* text);

// Units before the first zero within [0, limit).
int LengthWithin(const GChar* units, int limit);

// Position of `unit` in units[0, count), or -1.
int FindUnit(const GChar* units, int count, GChar unit);

// First position of needle[0, needleLength) in units[0, count), or -1; needleLength > 0.
int FindUnits(const GChar* units, int count, const GChar* needle, int needleLength);

// Whether `unit` is among the zero-terminated `set`.
bool InSet(const GChar* set, GChar unit);

} // namespace textlib
