// What sectrim needs of the system for its input: opening, the end-of-file probe and 64-bit
// positions. One implementation per system (raw_stream_<system>.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vellisk {

// Opens the input for reading in byte mode; null when it cannot be opened or names a folder.
std::FILE* OpenRawInput(const char* path);

// Moves the stream's underlying file to its end through the system, beneath the C stream.
// False only when the system reports a failure; the position reached is of no further use.
bool ProbeEnd(std::FILE* stream);

// Stream positioning with 64-bit offsets, so inputs of 2 GiB and more are stripped whole.
bool SeekStream(std::FILE* stream, std::int64_t offset, int origin);
std::int64_t TellStream(std::FILE* stream);

} // namespace vellisk
