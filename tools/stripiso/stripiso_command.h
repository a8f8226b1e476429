// The stripiso program: "stripiso s 2352 IMAGE OUTPUT" turns buildcd's disc.img into raw 2352-byte
// sectors of every track from sector 0 of the data track on (OUTPUT) and a cue sheet beside it;
// "stripiso -tracks s 2352 IMAGE OUTPUT" writes one file per track instead (track_files.h).
#pragma once
#include "tools/cdxa/image_file.h"
#include "tools/stripiso/track_files.h"

#include <ostream>
#include <string>
#include <vector>

namespace vellisk::stripiso {

// `arguments` without the program name. Returns the exit status. The messages are added to
// disc.log in the current directory as well, after those of the buildcd run before.
int RunStripiso(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The cue sheet's path beside the output: its extension replaced by ".cue".
std::string CuePathFor(const std::string& output);

} // namespace vellisk::stripiso
