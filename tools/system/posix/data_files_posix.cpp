#include "tools/system/tool_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellisk::toolsystem {

// Opened without waiting, then looked at; a regular file goes on in blocking mode.
std::FILE* OpenDataFile(const std::string& path, DataFileFault& fault) {
  fault = DataFileFault::CannotOpen;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat facts;
  const bool known = fstat(fd, &facts) == 0;
  if (!known || !S_ISREG(facts.st_mode)) {
    if (known) fault = S_ISDIR(facts.st_mode) ? DataFileFault::Folder : DataFileFault::NotAFile;
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    close(fd);
    return nullptr;
  }
  fault = DataFileFault::None;
  return file;
}

} // namespace vellisk::toolsystem
