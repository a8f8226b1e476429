// What the program receives as its command line.
#pragma once
#include <string>

namespace vellisk {

// The text after the program name: the name ends at the first character of code 0x20 or below
// outside double quotes (each quote switches quoting), and every character of code 1 to 0x20
// after it is skipped.
std::string CommandTail(const char* fullCommandLine);

} // namespace vellisk
