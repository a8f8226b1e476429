// Whether a path names the file that an open stream reads, by the file's identity rather than
// by the text of its name. One implementation per system (file_identity_<system>.cpp).
#pragma once
#include <cstdio>

namespace vellisk {

// True when `path` exists and is the file open in `stream`: another spelling of its name, a
// relative or absolute form, another case where the file system folds case, a hard or symbolic
// link. A path that does not exist yet is never the same file.
bool SameFile(std::FILE* stream, const char* path);

} // namespace vellisk
