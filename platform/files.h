// Byte streams and whole files by path. Application paths use backslashes; the posix layer turns
// them into slashes where it hands a path to the system.
#pragma once
#include <cstdio>
#include <string>

namespace vellisk::platform {

// fopen with the given stdio mode ("rb", "wb", "wb+", ...), or null.
std::FILE* OpenStream(const std::string& path, const char* mode);

// Makes the next read of a stream opened for reading in byte mode come from byte `offset`. A
// stream that stands there already keeps its buffer and costs no system call where the runtime
// knows its own position (the C library on posix; on Windows the position is the descriptor's
// less what the buffer still holds, since msvcrt's ftell asks the system up to three times).
void MoveReadStream(std::FILE* stream, long offset);

// Replaces `target` by `source` (both files in the same folder) in one step; true on success.
bool ReplaceFileWith(const std::string& source, const std::string& target);

// Removes a file; true on success.
bool RemoveFileAt(const std::string& path);

// Flushes a written stream's data to the device, so that a failed write shows up before close.
bool FlushToDisk(std::FILE* stream);

} // namespace vellisk::platform
