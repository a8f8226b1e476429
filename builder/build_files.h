// The files that a build writes for the tools it starts: disc.ctl, which buildcd reads, and
// disc.bat, which runs buildcd and stripiso.
#pragma once
#include <cstdio>
#include <string>

namespace vellisk {

// Closes `file`, written from its start as the whole of `path`; true when every byte reached it.
// A file cut short (a full disk, a failed close) is removed and named in one message: the tools
// would run or build from the lines it kept, and a partial disc would pass for the user's.
bool CloseBuildFile(std::FILE* file, const std::string& path);

} // namespace vellisk
