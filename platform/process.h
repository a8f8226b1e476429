// Starting child processes that run on their own, hidden, never waited for.
#pragma once
#include <string>

namespace vellisk::platform {

// Starts the program that the first word of the command line names, window hidden, handles not
// inherited, in the caller's environment and current directory. A command line whose program is a
// ".bat" script runs that script. Returns true when the child was created.
bool StartHidden(const std::string& commandLine);

} // namespace vellisk::platform
