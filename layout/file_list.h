// The file-list interpreter.
#pragma once

namespace vellisk {

struct LayoutSession;

// Interprets the file list at `path` from its first byte to its last: profile, area time, start
// sector, directory reservations, files and the executable patch.
void UpdateEXE(const char* path, LayoutSession& session);

} // namespace vellisk
