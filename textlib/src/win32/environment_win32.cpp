#include <windows.h>

#include "../text_services.h"

namespace textlib {

namespace {
// A value holds at most 32,766 units, so a larger room gains nothing; Wine also mishandles
// rooms past this size (its internal lengths are 16-bit byte counts).
const int LargestRoom = 32767;
} // namespace

int ReadEnvironment(const GChar* name, GChar* buffer, int size) {
  DWORD room = static_cast<DWORD>(size < LargestRoom ? size : LargestRoom);
  return static_cast<int>(GetEnvironmentVariableW(name, buffer, room));
}

} // namespace textlib
