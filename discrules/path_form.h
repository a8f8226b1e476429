// The form of a path that the file list, disc.ctl and the build script carry: backslashes, as
// Windows writes them. Every system that Vellisk and its tools run on accepts the path with
// slashes in their place, so that is the form handed to the system.
#pragma once
#include <string>

namespace vellisk::discrules {

inline std::string SystemPathOf(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

} // namespace vellisk::discrules
