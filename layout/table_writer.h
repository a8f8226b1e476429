// File-table entries and the patch of the boot executable.
#pragma once
#include <cstdint>

namespace vellisk {

struct LayoutSession;

// Places the file at RunningSector, builds its entry and appends it to the table.
void AddFileEntry(LayoutSession& session, const char* path);

// Copies the table into the executable at the profile's offset and writes it back.
void WriteExecutableTable(LayoutSession& session, const char* path);

// The file's length in bytes, or 0 when it cannot be opened (no message).
int32_t FileLength(const char* path);

// Exclusive-or of the bytes at every multiple of 512 below the length; 0 when not loadable.
uint8_t CheckByte(const char* path);

} // namespace vellisk
