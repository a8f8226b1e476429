#include <stdio.h>
#include <wchar.h>

#include "../text_services.h"

// The run-time's own wide formatter, in which %s takes a wide text.
namespace textlib {

long long MeasureFormat(const GChar* format, va_list args) {
  if (!format) return -1;
  return _vscwprintf(format, args);
}

long long FormatInto(GChar* out, int capacity, const GChar* format, va_list args) {
  if (!format || capacity <= 0) return -1;
  int written = _vsnwprintf(out, static_cast<size_t>(capacity), format, args);
  // _vsnwprintf leaves out the terminator when the text fills the block exactly.
  if (written < 0 || written >= capacity) out[capacity - 1] = 0;
  return written;
}

} // namespace textlib
