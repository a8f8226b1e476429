#include "tools/system/tool_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vellisk::toolsystem {

PathFacts LookAt(const std::string& path) {
  struct stat facts;
  // The default result is Missing, so a path that stat cannot reach for lack of permission also
  // counts as missing.
  if (::stat(path.c_str(), &facts) != 0) return {};
  if (S_ISREG(facts.st_mode)) return {PathKind::File, uint64_t(facts.st_size)};
  return {S_ISDIR(facts.st_mode) ? PathKind::Folder : PathKind::Other, 0};
}

bool ReplaceWith(const std::string& temporary, const std::string& target) {
  return std::rename(temporary.c_str(), target.c_str()) == 0;
}

namespace {

// A program file that the shell would start: a regular file that may be executed.
bool Startable(const std::filesystem::path& path) {
  struct stat facts;
  return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The file `invokedAs` named when the shell started it; empty when none is found. An empty entry
// of PATH is the current directory, as the shell takes it.
std::filesystem::path Started(const std::string& invokedAs) {
  if (invokedAs.empty()) return {};
  if (invokedAs.find('/') != std::string::npos)
    return Startable(invokedAs) ? std::filesystem::path(invokedAs) : std::filesystem::path();
  const char* const variable = std::getenv("PATH");
  const std::string along = variable ? variable : "";
  for (size_t start = 0;;) {
    const size_t end = along.find(':', start);
    const std::string folder = along.substr(start, end == std::string::npos ? end : end - start);
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : folder) / invokedAs;
    if (Startable(candidate)) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

} // namespace

std::string OwnProgramPath(const std::string& invokedAs) {
  std::error_code failed;
  const std::filesystem::path recorded = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) return recorded.string();
  const std::filesystem::path started = Started(invokedAs);
  if (started.empty()) return {};
  // Links resolved: the package links its programs into /usr/bin, and what lies beside a program
  // lies beside its file.
  const std::filesystem::path path = std::filesystem::canonical(started, failed);
  return failed ? std::string() : path.string();
}

} // namespace vellisk::toolsystem
