/*
 * Passes path forms through unchanged and makes or removes folder trees, reporting errors as false
 * instead of throwing.
 */
#include "tools/system/tool_system.h"

#include <filesystem>
#include <system_error>

namespace vellisk::toolsystem {

// No name is a device's here.
std::string FilePathForm(const std::string& path) { return path; }
std::string ExistingFileForm(const std::string& path) { return path; }

// The error code decides, not the return value, which is also false when the folders already
// exist.
bool CreateFolders(const std::string& path) {
  std::error_code failed;
  std::filesystem::create_directories(path, failed);
  return !failed;
}

bool RemoveTree(const std::string& path) {
  std::error_code failed;
  std::filesystem::remove_all(path, failed);
  return !failed;
}

} // namespace vellisk::toolsystem
