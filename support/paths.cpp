/*
 * Cuts paths apart as plain text, without looking at the disk; DirectoryOf formats its path and
 * leaves the cutting to DirectoryOfPath.
 */
#include "support/paths.h"

#include <cstring>

namespace vellisk {

std::string DirectoryOfPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  const size_t slash = path.rfind('\\');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Only dots after the last backslash count: a.b\disc comes back whole, a\disc.bat gives a.
  if (path.find('.', nameStart) == std::string::npos) return path;
  if (slash == std::string::npos) return ".";
  path.resize(slash);
  return path;
}

std::string DirectoryOf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string path = FormatStringV(format, args);
  va_end(args);
  return DirectoryOfPath(std::move(path));
}

std::string NameOf(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  const char* start = slash ? slash + 1 : path;
  const char* dot = std::strrchr(path, '.');
  // In a.b\disc the last dot precedes the name, so the range would run backwards.
  if (!dot || dot < start) return {};
  return std::string(start, dot);
}

const char* ExtensionOf(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot ? dot + 1 : path;
}

} // namespace vellisk
