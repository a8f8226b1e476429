// Byte streams and whole files by path. Application paths use backslashes; the posix layer turns
// them into slashes where it hands a path to the system.
#pragma once
#include <cstdio>
#include <string>

namespace vellisk::platform {

// fopen with the given stdio mode ("rb", "wb", "wb+", ...), or null.
std::FILE* OpenStream(const std::string& path, const char* mode);

// Replaces `target` by `source` (both files in the same folder) in one step; true on success.
bool ReplaceFileWith(const std::string& source, const std::string& target);

// Removes a file; true on success.
bool RemoveFileAt(const std::string& path);

// Flushes a written stream's data to the device, so that a failed write shows up before close.
bool FlushToDisk(std::FILE* stream);

} // namespace vellisk::platform
