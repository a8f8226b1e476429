#include "platform/files.h"

#include "platform/posix/path_form_posix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vellisk::platform {

// fopen() opens a folder here for reading, where the Win32 run-time refuses it, and a folder's end
// position is no size (ext4 reports a hash limit near 2^63): a file list or an executable named by
// a folder path would be read for billions of bytes that are not there. It is refused as on Win32.
std::FILE* OpenStream(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(SystemPath(path).c_str(), mode);
  if (!file) return nullptr;
  struct stat facts;
  if (fstat(fileno(file), &facts) == 0 && S_ISDIR(facts.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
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
