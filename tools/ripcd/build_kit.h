// The programs of a build, placed beside a rip so that its folder builds as it stands: vellisk,
// utility\ with buildcd, stripiso, sectrim and patchcd, and disc.cti. They are taken from ripcd's own
// folder, where the build tree, the installed package and the Windows folder keep them alike.
#pragma once
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct PlacedKit {
  std::vector<std::string> kept;     // already in the folder: left as they are
  std::vector<std::string> problems; // not found beside ripcd, or not copied: what and why
};

// Copies each piece from `programFolder` (or its utility folder) into `folder`; `suffix` is the
// system's program suffix (".exe" or none).
PlacedKit PlaceBuildKit(const std::string& programFolder, const std::string& suffix,
                        const std::string& folder);

} // namespace vellisk::ripcd
