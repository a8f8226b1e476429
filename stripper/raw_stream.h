// What sectrim needs of the system for its files: opening them, the end-of-file probe, 64-bit
// positions, the output's room and emptying a failed output. One implementation per system (raw_stream_<system>.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vellisk {

// Both open regular files only: a folder, a FIFO or a device is refused as a failed open, and
// the open itself never waits (a FIFO without a writer would hold a plain open forever).
//
// The input, for reading in byte mode; null when it cannot be opened.
std::FILE* OpenRawInput(const char* path);
// The output, for reading and writing, created or emptied ("wb+"), without a stream buffer:
// whatever was handed to it is with the system. Null when it cannot be opened; what the path
// names is then left as it was.
std::FILE* OpenRawOutput(const char* path);

// Empties the output through its stream, so a failed run gives back the space it took even
// where the name cannot be removed afterwards.
void EmptyOutput(std::FILE* stream);

// Sets aside `bytes` of room on the disk for the output before it is written, its size left as
// it is, so the writes fill blocks it already owns. False only when the disk (or a quota) has no
// room for them, with errno set; where the system or the file cannot set room aside, true.
bool ReserveOutput(std::FILE* stream, std::int64_t bytes);

// Moves the stream's underlying file to its end through the system, beneath the C stream.
// False only when the system reports a failure; the position reached is of no further use.
bool ProbeEnd(std::FILE* stream);

// Stream positioning with 64-bit offsets, so inputs of 2 GiB and more are stripped whole.
bool SeekStream(std::FILE* stream, std::int64_t offset, int origin);
std::int64_t TellStream(std::FILE* stream);

} // namespace vellisk
