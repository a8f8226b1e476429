// Application paths keep backslashes; the system sees slashes.
#pragma once
#include <string>

namespace vellisk::platform {

inline std::string SystemPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

inline std::string ApplicationPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

} // namespace vellisk::platform
