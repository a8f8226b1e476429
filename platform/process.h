// Starting child processes that run on their own, hidden.
#pragma once
#include <cstdint>
#include <string>

namespace vellisk::platform {

// Starts the program that the first word of the command line names, window hidden, handles not
// inherited, in the caller's environment and current directory. A command line whose program is a
// ".bat" script runs that script. Never waited for. Returns true when the child was created.
bool StartHidden(const std::string& commandLine);

// A child started to be waited for: the process id on posix, the process handle on Win32.
using KeptChild = std::intptr_t;

// Starts the command line as StartHidden does, but keeps the child for WaitForChild; 0 when it
// could not be started.
KeptChild StartHiddenKept(const std::string& commandLine);

// Returns when the child has ended, and lets go of it.
void WaitForChild(KeptChild child);

} // namespace vellisk::platform
