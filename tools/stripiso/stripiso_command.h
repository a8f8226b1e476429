// The stripiso program: "stripiso s 2352 IMAGE OUTPUT" turns buildcd's disc.img into raw 2352-byte
// sectors of the data track from sector 0 (OUTPUT) and a cue sheet beside it.
#pragma once
#include "tools/cdxa/image_file.h"

#include <ostream>
#include <string>
#include <vector>

namespace vellisk::stripiso {

// `arguments` without the program name. Returns the exit status. The messages are added to
// disc.log in the current directory as well, after those of the buildcd run before.
int RunStripiso(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The cue sheet's path beside the output: its extension replaced by ".cue".
std::string CuePathFor(const std::string& output);

// The cue sheet for a raw image file named `binaryName` (no folder).
std::string CueSheetText(const cdxa::ImageFacts& facts, const std::string& binaryName);

} // namespace vellisk::stripiso
