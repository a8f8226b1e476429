// The file list as the layout: when the description names a file list (FileList PATH, or
// OptionalFileList PATH for one that may be missing), every directory and file goes to the sector
// that the list's arithmetic gives it. The lines are cut and walked by discrules/ as UpdateEXE
// cuts and walks them, under the strict policy: a line the table could take but no image can hold
// (a SADR in the path tables, a negative DIR, a line before SADR) is refused with its line.
//
//   SADR s         the running sector becomes s (after the path tables)
//   DIR n [PATH]   n * 64 bytes of sectors; PATH names the directory or the file that lies there
//                  (".\disc\DATA"); a DIR line without PATH holds the next directory that no line
//                  names, in the order of the hierarchy, or is a gap when none is left
//   FILE PATH      the file whose source is PATH, (size + 2047) / 2048 sectors
//   TABLE, ENTRY   the game's table (discrules/table_lines.h): they place nothing, and one that
//                  UpdateEXE could not read is refused
//
// Directories and files that the list does not name follow its last sector in the order of the
// hierarchy. What cannot be placed is refused as "LIST:LINE: what is wrong".
#pragma once
#include "tools/buildcd/description.h"
#include "tools/buildcd/description_lines.h"
#include "tools/buildcd/volume_layout.h"

namespace vellisk::buildcd {

// A FileList or OptionalFileList line of the Track; false for any other keyword.
bool ReadFileListLine(const DescriptionLine& line, FileListReference& reference);

// Moves the directories and files of `layout` to the sectors of the list; nothing when the
// description names no list, or names an optional one that does not exist.
void PlaceByFileList(const FileListReference& reference, VolumeLayout& layout);

} // namespace vellisk::buildcd
