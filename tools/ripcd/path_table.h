// The folders that the volume's path table names and no directory record reaches: the walk
// through the records never sees them, so their files are not ripped, and the summary names them.
#pragma once
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/volume_reader.h"

#include <string>
#include <vector>

namespace vellisk::ripcd {

// Each such folder as "\PATH (sector N)", in the table's order; a table that cannot be read
// whole (past the track, a record that names a later parent) gives one line that says so.
std::vector<std::string> FoldersOnlyInPathTable(const DiscImage& image,
                                                const RippedVolume& volume);

} // namespace vellisk::ripcd
