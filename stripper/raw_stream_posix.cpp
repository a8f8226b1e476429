// Before any header: off_t and fseeko() are 64-bit on 32-bit posix systems as well.
#define _FILE_OFFSET_BITS 64

#include "stripper/raw_stream.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vellisk {

std::FILE* OpenRawInput(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  // fopen() opens a folder here, and a folder's end position is no size (ext4 reports a hash
  // limit near 2^63); it is refused as the Win32 C runtime refuses it.
  struct stat facts;
  if (fstat(fileno(file), &facts) == 0 && S_ISDIR(facts.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

bool ProbeEnd(std::FILE* stream) {
  return lseek(fileno(stream), 0, SEEK_END) != static_cast<off_t>(-1);
}

bool SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
  return fseeko(stream, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t TellStream(std::FILE* stream) {
  return ftello(stream);
}

} // namespace vellisk
