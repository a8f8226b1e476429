/*
 * Closes a finished stream and, after a write or close error, deletes its file.
 */
#include "builder/build_files.h"

#include "platform/files.h"
#include "support/messages.h"

namespace vellisk {

namespace {

constexpr const char* kCutFile =
    "%s could not be written whole (is the disk full?): it is removed and the disc is not built";

} // namespace

bool CloseBuildFile(std::FILE* file, const std::string& path) {
  // Asked before fclose ends the stream: the close can succeed after an earlier write failed.
  const bool failed = std::ferror(file) != 0;
  if (std::fclose(file) == 0 && !failed) return true;
  platform::RemoveFileAt(path);
  ShowAppMessage(kCutFile, platform::MessagePath(path).c_str());
  return false;
}

} // namespace vellisk
