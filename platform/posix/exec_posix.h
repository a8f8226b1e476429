// The words of a hidden process's command line, and the one place that turns them into a program.
#pragma once
#include <string>
#include <vector>

namespace vellisk::platform {

// Split by the word rules, each word's backslashes turned into slashes (they are this program's
// paths).
std::vector<std::string> SystemWords(const std::string& commandLine);

// Replaces the calling child with the program that words[0] names. When that fails, the errno is
// written to `reportFd` (unless it is -1) and the child ends with status 127.
[[noreturn]] void ExecWords(const std::vector<std::string>& words, int reportFd);

} // namespace vellisk::platform
