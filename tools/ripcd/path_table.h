// The folders that the volume's path table names and no directory record reaches: the walk
// through the records never sees them, so their files are not ripped, and the summary names them.
#pragma once
#include "tools/ripcd/disc_image.h"
#include "tools/ripcd/volume_reader.h"

#include <string>
#include <vector>

namespace vellisk::ripcd {

struct PathTableFolders {
  std::vector<std::string> unreached; // "\PATH (sector N)", in the table's order
  std::string problem; // why the table (or its rest) could not be read: past the track, a
                       // record that names a later parent
};

PathTableFolders FoldersOnlyInPathTable(const DiscImage& image, const RippedVolume& volume);

} // namespace vellisk::ripcd
