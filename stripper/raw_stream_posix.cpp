// Before any header: off_t and fseeko() are 64-bit on 32-bit posix systems as well.
#define _FILE_OFFSET_BITS 64

#include "stripper/raw_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellisk {
namespace {

// A twin of toolsystem::OpenDataFile, kept because sectrim links nothing of the system's own.
// Opened without waiting, then looked at: only a regular file goes on, in blocking mode again.
// fopen() would open a folder here too, whose end position is no size (ext4 reports a hash
// limit near 2^63).
int OpenRegular(const char* path, int flags) {
  const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat facts;
  if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* StreamOf(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, mode);
  if (!stream) close(fd);
  return stream;
}

} // namespace

std::FILE* OpenRawInput(const char* path) { return StreamOf(OpenRegular(path, O_RDONLY), "rb"); }

// Emptied only once it is known to be a regular file, and only when it holds something: ext4
// writes back at close a file that was truncated to nothing, which a new file need not pay for.
std::FILE* OpenRawOutput(const char* path) {
  const int fd = OpenRegular(path, O_RDWR | O_CREAT);
  if (fd < 0) return nullptr;
  struct stat facts;
  if (fstat(fd, &facts) != 0 || (facts.st_size > 0 && ftruncate(fd, 0) != 0)) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = StreamOf(fd, "wb+");
  if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

// A twin of toolsystem::ReserveRoom, kept because sectrim links nothing of the system's own.
bool ReserveOutput(std::FILE* stream, std::int64_t bytes) {
  if (bytes <= 0 || fallocate(fileno(stream), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes)) == 0)
    return true;
  return errno != ENOSPC && errno != EDQUOT;
}

void EmptyOutput(std::FILE* stream) { (void)!ftruncate(fileno(stream), 0); }

bool ProbeEnd(std::FILE* stream) {
  return lseek(fileno(stream), 0, SEEK_END) != static_cast<off_t>(-1);
}

bool SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
  return fseeko(stream, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t TellStream(std::FILE* stream) { return ftello(stream); }

} // namespace vellisk
