// The ripcd program: "ripcd IMAGE [FOLDER]" writes into FOLDER (default: the current directory)
// what a build of the disc there needs: disc\ with every file of the volume, the system area as
// LICENSE\LICENSEx.DAT of the disc's region, and filelist.txt; then it tells what it carried.
#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// `arguments` without the program name. With `programPath`, the path of ripcd's own file, the
// programs of a build that lie beside it are copied into FOLDER, so that the printed command
// builds there; an empty path (the system could not say where ripcd lies) is named on `err` as a
// piece missing. Without it (the tests of the rip alone) no program is copied. Returns the exit
// status: 0 after a complete rip; 1 after the usage text or an error, which leaves nothing in
// FOLDER that looks like a finished rip, and 1 after a complete rip to which a program of the
// build could not be added (it is named on `err`).
int RunRipcd(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const std::optional<std::string>& programPath = std::nullopt);

} // namespace vellisk::ripcd
