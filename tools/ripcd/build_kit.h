// The programs of a build, placed beside a rip so that its folder builds as it stands: vellisk,
// utility\ with buildcd, stripiso, sectrim and patchcd, and disc.cti. They are taken from ripcd's own
// folder, where the build tree, the installed package and the Windows folder keep them alike.
#pragma once
#include <string>
#include <vector>

namespace vellisk::ripcd {

struct PlacedKit {
  std::vector<std::string> kept;     // already in the folder: left as they are
  std::vector<std::string> replaced; // a program that differed from its source, replaced
  std::vector<std::string> problems; // not found beside ripcd, not copied, or a program that
                                     // differs from its source: what and why
};

// Copies each piece from `programFolder` (or its utility folder) into `folder`; `suffix` is the
// system's program suffix (".exe" or none). A copy is written beside its place and renamed into
// it only when whole, so a full disk leaves no piece cut short. A program already in `folder` is
// kept when it holds its source's bytes; one that differs (a copy an older ripcd cut short, or
// another build) is a problem, and with `replace` is replaced. disc.cti, the user's to change,
// is kept as it is.
PlacedKit PlaceBuildKit(const std::string& programFolder, const std::string& suffix,
                        const std::string& folder, bool replace = false);

} // namespace vellisk::ripcd
