/*
 * Answers what a path names, moves a finished file over its target, and finds the running
 * program's own file.
 */
#include "tools/system/tool_system.h"

#include <windows.h>

namespace vellisk::toolsystem {

PathFacts LookAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!GetFileAttributesExA(ExistingFileForm(path).c_str(), GetFileExInfoStandard, &facts)) return {};
  if (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {PathKind::Folder, 0};
  if (facts.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return {PathKind::Other, 0};
  // The cast comes before the shift, which would overflow 32 bits: high 1 and low 5 give
  // 4294967301.
  return {PathKind::File, uint64_t(facts.nFileSizeHigh) << 32 | facts.nFileSizeLow};
}

bool ReplaceWith(const std::string& temporary, const std::string& target) {
  return MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Windows always knows the module's file.
std::string OwnProgramPath(const std::string&) {
  char path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  // A path too long for the buffer is cut and its length equals the buffer's size, so it yields an
  // empty string.
  return length == 0 || length >= sizeof(path) ? std::string() : std::string(path, length);
}

} // namespace vellisk::toolsystem
