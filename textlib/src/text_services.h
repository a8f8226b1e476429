// The system services that the portable part of the text library calls. Each has one
// implementation per system: src/win32/ maps it onto the Win32 call named beside it, src/posix/
// provides it with the same results.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "textlib_config.h"

namespace textlib {

// Moves a block of the C heap (malloc) into a larger one, keeping its first `used` bytes; null,
// with the old block intact, when there is no room.
void* GrowBlock(void* block, size_t used, size_t size);

// MultiByteToWideChar(CP_UTF8, 0, bytes, -1, units, capacity): decodes the zero-terminated UTF-8
// text, the terminator included. With capacity 0 it only counts. Returns the units written (or
// needed), terminator included, or 0 when capacity is too small. Malformed input becomes U+FFFD.
int Utf8ToUnits(const char* bytes, GChar* units, int capacity);

// WideCharToMultiByte(CP_UTF8, 0, units, -1, bytes, capacity, nullptr, nullptr): the reverse
// direction with the same counting rules; a lone surrogate becomes U+FFFD.
int UnitsToUtf8(const GChar* units, char* bytes, int capacity);

// GetStringTypeW(CT_CTYPE1) & C1_SPACE for one unit.
bool IsSystemSpace(GChar unit);

// CharUpperBuffW / CharLowerBuffW: the system's case mapping of `count` units in place.
void UpperUnits(GChar* units, int count);
void LowerUnits(GChar* units, int count);

// GetEnvironmentVariableW(name, buffer, size): when the value and its terminator fit into `size`
// units it is stored and its length returned; otherwise the size it needs, terminator included.
// 0 when the variable does not exist.
int ReadEnvironment(const GChar* name, GChar* buffer, int size);

// The wide printf-style formatter of the run-time: %s takes a 16-bit text. MeasureFormat counts
// the units of the result without the terminator; FormatInto writes at most `capacity` units,
// terminator included. Both return -1 when the format is rejected.
long long MeasureFormat(const GChar* format, va_list args);
long long FormatInto(GChar* out, int capacity, const GChar* format, va_list args);

} // namespace textlib
