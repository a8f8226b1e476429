// The full path and title that GFile keeps for an opened file.
#pragma once

#include "file_calls.h"

namespace textlib {

// Length of the root of `path`: "\\server\share\" for a network path (the first pair of
// separators starts it), else up to and including the first separator, else the whole path.
int PathRootLength(const GChar* path);

// The full path of `name` by the rules of its file system: upper case where the volume does not
// preserve case, the last component as stored where names are not kept in Unicode. A name whose
// full path cannot be had, or would not fit, is kept as given, cut to 259 units.
void ComputeFullPath(const GChar* name, GChar (&full)[PathUnits]);

// The part of `path` after its last backslash, slash or colon, cut to 255 units: the title
// when the system cannot give one.
void FallbackTitle(const GChar* path, GChar (&title)[TitleUnits]);

} // namespace textlib
