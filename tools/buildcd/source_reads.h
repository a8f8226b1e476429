// Reading a source file's bytes straight into the sectors that hold them, one system call for many
// sectors where the system has scattered reads (source_reads_posix.cpp: readv), elsewhere read
// as one block and copied to their places (source_reads_win32.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vellisk::buildcd {

// Reads `count` consecutive pieces of `file`, each `size` bytes but the last of `lastSize`, into
// targets[0 .. count-1]. The stream must not have been read through before. False when the file
// ends early or a read fails.
bool ReadPieces(std::FILE* file, uint8_t* const* targets, size_t count, size_t size,
                size_t lastSize);

} // namespace vellisk::buildcd
