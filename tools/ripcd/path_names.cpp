/*
 * Cuts paths by text search alone, without asking the file system; HasExtension takes the last
 * part from NameOf, while StemOf looks for the slash itself because it must keep the folders.
 */
#include "tools/ripcd/path_names.h"

#include <cctype>

namespace vellisk::ripcd {

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StemOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "games.old/Game" comes back whole.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash)
             ? path.substr(0, dot)
             : path;
}

bool HasExtension(const std::string& path, const std::string& extension) {
  const std::string name = NameOf(path);
  // Without this the unsigned subtraction below would wrap round.
  if (name.size() < extension.size()) return false;
  for (size_t i = 0, at = name.size() - extension.size(); i < extension.size(); ++i)
    if (std::tolower((unsigned char)name[at + i]) != std::tolower((unsigned char)extension[i]))
      return false;
  return true;
}

} // namespace vellisk::ripcd
