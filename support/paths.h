// String work on 8-bit application paths (backslash separators).
#pragma once
#include "support/format.h"

namespace vellisk {

// The folder part of the formatted path, slashes turned into backslashes. A last component with a
// dot names a file and is removed (no trailing backslash is left); one without a dot names a
// folder and the whole path is the result. A bare file name gives "." (the folder that holds it).
std::string DirectoryOf(const char* format, ...) VELLISK_PRINTF(1, 2);
std::string DirectoryOfPath(std::string path);

// The name between the last backslash and the last dot of the whole path; empty when there is
// no dot or the last dot lies before the name.
std::string NameOf(const char* path);

// Points into `path` just after its last dot, or at its first character when it has no dot.
const char* ExtensionOf(const char* path);

} // namespace vellisk
