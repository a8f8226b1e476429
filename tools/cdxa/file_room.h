// Claiming a file's room on the disk before it is written, one implementation per system
// (file_room_<system>.cpp). The blocks are set aside in one step, so a disk without room says so
// before any sector is encoded, and the writes that follow fill blocks the file already owns
// instead of having a block found for each page as it is written (on ext4 that finding is about a
// third of the time a large buffered write takes). The file's size is left as it is: a file cut
// short by a failure still shows only what was written.
#pragma once
#include <cstdint>
#include <cstdio>

namespace vellisk::cdxa {

enum class FileRoom {
  Reserved,
  NotReserved, // the file system or the file (a device, a pipe) cannot set room aside: write on
  NoRoom,      // the disk, a quota or a file size limit leaves less than `bytes`
};

FileRoom ReserveRoom(std::FILE* file, uint64_t bytes);

} // namespace vellisk::cdxa
