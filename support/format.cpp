/*
 * Formats in two passes over the same arguments.
 */
#include "support/format.h"

#include <cstdio>

namespace vellisk {

std::string FormatStringV(const char* format, std::va_list args) {
  // The first pass uses up its list, so it gets a copy.
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  std::string text(size_t(length), '\0');
  // The extra byte is for the terminator: "abc" needs 4.
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string FormatString(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  return text;
}

} // namespace vellisk
