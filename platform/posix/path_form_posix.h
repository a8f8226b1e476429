// Application paths keep backslashes; the system sees slashes.
#pragma once
#include "discrules/path_form.h"

#include <string>
#include <utility>

namespace vellisk::platform {

inline std::string SystemPath(std::string path) { return discrules::SystemPathOf(std::move(path)); }

inline std::string ApplicationPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

} // namespace vellisk::platform
