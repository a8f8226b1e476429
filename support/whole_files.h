// Whole-file input and output in byte mode, and the folder chain in front of a file.
#pragma once
#include "support/format.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace vellisk {

// Writes the formatted text at byte `position` from the start, or where the file position stands
// when it is -1. An empty text writes nothing; without a file nothing happens.
void WriteTextAt(std::FILE* file, int32_t position, const char* format, ...) VELLISK_PRINTF(3, 4);

// Creates the folder of the formatted path with every missing folder above it; relative paths are
// put under the current directory. A last folder name with a dot counts as a file name.
void MakeFolders(const char* format, ...) VELLISK_PRINTF(1, 2);

// The whole file, or nothing when it cannot be opened (no message).
std::optional<std::vector<unsigned char>> LoadFile(const char* format, ...) VELLISK_PRINTF(1, 2);

// The file's size in bytes; shows "GetSize() Fail!" and returns 1 when it cannot be opened.
int32_t GetSize(const std::string& path);

// Writes `size` bytes of `data` as the whole content of the formatted path, creating missing
// folders. The bytes go to a temporary file beside the target, which replaces the target only
// when every byte was written, so a failed write leaves the old file as it was.
// 0 on success; 1 after the "Extract() Fail!" message (also when `data` is null).
int Extract(const unsigned char* data, int32_t size, const char* format, ...) VELLISK_PRINTF(3, 4);

} // namespace vellisk
