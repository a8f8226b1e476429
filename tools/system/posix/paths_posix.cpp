/*
 * Answers path questions through stat, rename and the /proc link of the running program, turning
 * each failure into an empty or false result.
 */
#include "tools/system/tool_system.h"

#include <sys/stat.h>

#include <cstdio>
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

std::string OwnProgramPath() {
  std::error_code failed;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : path.string();
}

} // namespace vellisk::toolsystem
