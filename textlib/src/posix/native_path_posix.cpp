/*
 * Converts zero-terminated text in two passes: the first call measures, the second fills a string
 * of that size, and the terminator counted in it is dropped.
 */
#include "native_path_posix.h"

#include "text_services.h"

namespace textlib {

std::u16string FromUtf8(const char* bytes) {
  const int size = Utf8ToUnits(bytes, nullptr, 0);
  if (size == 0) return std::u16string();
  std::u16string text(static_cast<size_t>(size), u'\0');
  Utf8ToUnits(bytes, &text[0], size);
  text.pop_back();
  return text;
}

std::string ToUtf8(const GChar* units) {
  const int size = UnitsToUtf8(units, nullptr, 0);
  if (size == 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  UnitsToUtf8(units, &text[0], size);
  text.pop_back();
  return text;
}

std::string NativePath(const GChar* name) {
  if (!name) return std::string();
  std::string path = ToUtf8(name);
  // Replacing single bytes is enough: in UTF-8 the backslash byte never occurs inside a longer
  // sequence.
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

} // namespace textlib
