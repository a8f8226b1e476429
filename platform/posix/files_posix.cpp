#include "platform/files.h"

#include "platform/posix/path_form_posix.h"

#include <cstdio>
#include <unistd.h>

namespace vellisk::platform {

std::FILE* OpenStream(const std::string& path, const char* mode) {
  return std::fopen(SystemPath(path).c_str(), mode);
}

void MoveReadStream(std::FILE* stream, long offset) {
  // A stream at its end seeks all the same: the seek clears the end mark for data added since.
  if (std::feof(stream) || std::ftell(stream) != offset) std::fseek(stream, offset, SEEK_SET);
}

bool ReplaceFileWith(const std::string& source, const std::string& target) {
  return std::rename(SystemPath(source).c_str(), SystemPath(target).c_str()) == 0;
}

bool RemoveFileAt(const std::string& path) { return unlink(SystemPath(path).c_str()) == 0; }

bool FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return false;
  return fsync(fileno(stream)) == 0;
}

} // namespace vellisk::platform
