// The disc.cti of a rip's folder (kept as the user had it, or copied from the build) against what
// the rip wrote: a description that takes in none of keep.txt or tracks.cti (cdxa/rip_inputs.h)
// would rebuild another disc, and buildcd refuses it. The lines are read as buildcd reads them
// for this purpose: a keyword, the path after it (the rest of the line, or a word in double
// quotes), ";" outside double quotes beginning a comment; Include and OptionalInclude followed
// into the files they name, paths taken from the folder, where the build runs.
#pragma once
#include <string>
#include <vector>

namespace vellisk::ripcd {

// What is wrong, one line each, for every rip file in `folder` that its disc.cti does not take
// in; nothing when the folder holds no disc.cti.
std::vector<std::string> UntakenRipFiles(const std::string& folder);

} // namespace vellisk::ripcd
