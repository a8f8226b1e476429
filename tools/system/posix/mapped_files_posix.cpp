#include "tools/system/tool_system.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellisk::toolsystem {

bool MappedFile::Open(const std::string& given) {
  const std::string path = ExistingFileForm(given);
  // O_NONBLOCK: a FIFO must not hold the open; it is refused below as not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat facts;
  bool mapped = false;
  if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) {
    size_ = uint64_t(facts.st_size);
    if (size_ == 0) {
      mapped = true;
    } else if (size_ <= SIZE_MAX) {
      // Populated at once: the kernel maps the cached pages in one pass instead of a fault each.
      void* base = ::mmap(nullptr, size_t(size_), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (base != MAP_FAILED) {
        base_ = base;
        mapped = true;
      }
    }
  }
  ::close(fd);
  return mapped;
}

MappedFile::~MappedFile() {
  if (base_) ::munmap(base_, size_t(size_));
}

} // namespace vellisk::toolsystem
