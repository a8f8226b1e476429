// Start-up: the global records, the system survey and the raw-input registration.
#pragma once
#include <string>

namespace vellisk {

// Sets the process-wide pointers and the two links of LayoutSession, then surveys.
void InitializeGlobals();

// Fills SystemInfo; 0 when every query succeeded, 1 when it stopped early.
int InitializeSystemInfo();

// Lists the raw-input devices (at most 64) and registers them for the program. Returns 0.
int InitializeDevices();

// The folder that holds the program file, without a trailing backslash.
std::string ProgramFolderOf(const std::string& programPath);

} // namespace vellisk
