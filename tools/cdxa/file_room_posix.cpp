/*
 * Claims a file's blocks with fallocate and sorts its errno into the FileRoom answers.
 */
#include "tools/cdxa/file_room.h"

#include <fcntl.h>

#include <cerrno>

namespace vellisk::cdxa {

FileRoom ReserveRoom(std::FILE* file, uint64_t bytes) {
  // fallocate refuses a length of zero, so nothing to reserve is answered here.
  if (bytes == 0) return FileRoom::Reserved;
  if (::fallocate(fileno(file), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes)) == 0)
    return FileRoom::Reserved;
  return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? FileRoom::NoRoom
                                                              : FileRoom::NotReserved;
}

} // namespace vellisk::cdxa
