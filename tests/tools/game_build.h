// A game folder built as batch mode's "AREA .. HOL .\filelist.txt BUILD" builds it, with the
// program's own pieces in this process: UpdateEXE on the folder's filelist.txt (when there is
// one), the walk into disc.ctl, then buildcd with the shipped disc.cti and stripiso. The folder
// is the current directory meanwhile, as it is for the build script.
#pragma once
#include <filesystem>
#include <string>

namespace vellisk::testing {

// `appFolder` is the folder in application form (backslashes); region 0, 1 or 2. Empty on
// success (disc.bin and disc.cue in the folder), else what the tools and boxes said.
std::string BuildGame(const std::filesystem::path& folder, const std::string& appFolder,
                      int region);

// Runs ripcd on IMAGE into FOLDER; the exit status, with what it printed in `said`.
int Rip(const std::string& image, const std::string& folder, std::string& said);

} // namespace vellisk::testing
