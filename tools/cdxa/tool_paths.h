// Paths as the tools receive them: the build script and disc.ctl write backslashes, which every
// system the tools run on accepts when turned into slashes.
#pragma once
#include <string>

namespace vellisk::cdxa {

inline std::string SystemPathOf(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

} // namespace vellisk::cdxa
