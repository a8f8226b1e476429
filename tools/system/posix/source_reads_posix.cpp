/*
 * Reads straight from the descriptor under a stream, repeating calls that were interrupted or came
 * back short until every byte is in place.
 */
#include "tools/system/tool_system.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace vellisk::toolsystem {

bool ReadPieces(std::FILE* file, uint8_t* const* targets, size_t count, size_t size,
                size_t lastSize) {
  std::vector<iovec> pieces(count);
  for (size_t i = 0; i < count; ++i) pieces[i] = {targets[i], i + 1 == count ? lastSize : size};
  const int fd = fileno(file);
  for (size_t next = 0; next < count;) {
    // readv refuses more than IOV_MAX pieces in one call, so a longer list goes in groups.
    const int group = int(count - next < size_t(IOV_MAX) ? count - next : size_t(IOV_MAX));
    ssize_t got = ::readv(fd, pieces.data() + next, group);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    // A short read leaves the rest of a piece for the next call.
    for (; got > 0; ++next) {
      // With pieces of 2048 bytes and got = 3000, the first is full and 952 remain; the second
      // then starts 952 bytes further on with 1096 to go.
      if (size_t(got) < pieces[next].iov_len) {
        pieces[next].iov_base = static_cast<char*>(pieces[next].iov_base) + got;
        pieces[next].iov_len -= size_t(got);
        break;
      }
      got -= ssize_t(pieces[next].iov_len);
    }
  }
  return true;
}

bool ReadAt(std::FILE* file, uint64_t offset, uint8_t* into, size_t bytes) {
  const int fd = fileno(file);
  for (size_t done = 0; done < bytes;) {
    // pread leaves the file position alone, so concurrent calls do not disturb each other.
    const ssize_t got = ::pread(fd, into + done, bytes - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += size_t(got);
  }
  return true;
}

} // namespace vellisk::toolsystem
