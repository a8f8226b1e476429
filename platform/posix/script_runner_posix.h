// The runner of .bat scripts where no command interpreter reads them.
#pragma once
#include <string>

namespace vellisk::platform {

// True when a command line's first word names a script (".bat" in any case).
bool NamesScript(const std::string& word);

// Runs the script line by line in the current directory: "del PATH" removes a file (errors
// ignored), blank lines are skipped, any other line starts the program it names and waits for it.
void RunScript(const std::string& scriptPath);

} // namespace vellisk::platform
