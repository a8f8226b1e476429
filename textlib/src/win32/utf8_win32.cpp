/*
 * Converts zero-terminated text both ways through the system; the flags of 0 have malformed input
 * replaced instead of refused.
 */
#include <windows.h>

#include "../text_services.h"

namespace textlib {

int Utf8ToUnits(const char* bytes, GChar* units, int capacity) {
  return MultiByteToWideChar(CP_UTF8, 0, bytes, -1, units, capacity);
}

int UnitsToUtf8(const GChar* units, char* bytes, int capacity) {
  return WideCharToMultiByte(CP_UTF8, 0, units, -1, bytes, capacity, nullptr, nullptr);
}

} // namespace textlib
