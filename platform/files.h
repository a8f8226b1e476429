// Byte streams and whole files by path. Application paths use backslashes; the posix layer turns
// them into slashes where it hands a path to the system.
#pragma once
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace vellisk::platform {

// A path in the form the system writes it, for a message: with slashes on posix, as it is on
// Windows.
std::string MessagePath(const std::string& path);

// fopen with the given stdio mode ("rb", "wb", "wb+", ...), or null. Only regular files open: a
// folder, a FIFO or a device is refused as a failed open, without waiting for a writer or reader
// at the other end, so nothing blocks or reads without end.
std::FILE* OpenStream(const std::string& path, const char* mode);

// The size in bytes of the file behind an open stream (64 bits, whatever the runtime's long is).
std::optional<int64_t> StreamSize(std::FILE* stream);

// Makes the next read of a stream opened for reading in byte mode come from byte `offset`. A
// stream that stands there already keeps its buffer and costs no system call where the runtime
// knows its own position (the C library on posix; on Windows the position is the descriptor's
// less what the buffer still holds, since msvcrt's ftell asks the system up to three times).
void MoveReadStream(std::FILE* stream, long offset);

// The file that a write to `path` lands in: symbolic links followed to the file they name (which
// need not exist yet). The path itself when it names no link.
std::string FinalTarget(const std::string& path);

// True when anything lives at `path` (a file, a folder, a device, a dangling link).
bool SomethingAt(const std::string& path);

// Whether a new file that replaces `existing` can be the same file for the user: `replacement`
// (open for writing, in the same folder) is given the mode and owner of `existing`. False when
// only a write in place keeps what the user had: `existing` has further hard links, carries
// extended attributes or access lists that a new file would not have, or its owner cannot be
// given to a new file. On Windows the replace itself keeps attributes, owner and access lists.
bool TakeOverIdentity(std::FILE* existing, std::FILE* replacement);

// Rewrites the whole content of `file` (open for reading and writing) as `size` bytes of `data`,
// in place. The space for a larger content is taken before the first byte changes: when the disk
// cannot hold it, the file is cut back to its old size and its old content is untouched.
bool RewriteInPlace(std::FILE* file, const unsigned char* data, size_t size);

// Replaces `target` by `source` (both files in the same folder) in one step; true on success. On
// Windows the target's attributes, owner and access lists stay (ReplaceFileA).
bool ReplaceFileWith(const std::string& source, const std::string& target);

// Removes a file; true on success.
bool RemoveFileAt(const std::string& path);

// Flushes a written stream's data to the device, so that a failed write shows up before close.
bool FlushToDisk(std::FILE* stream);

// When the file at `path` was last written, in the system's own units, to be compared only with
// another stamp of the same file: a file replaced by a newer one has another. None when no file is
// there.
std::optional<uint64_t> WrittenStamp(const std::string& path);

// True when a program file that a command line can start by this path (on Windows, with ".exe"
// added) is there.
bool ProgramFileAt(const std::string& path);

} // namespace vellisk::platform
