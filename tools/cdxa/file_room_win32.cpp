/*
 * Claims room by setting the file's allocation size, which Windows keeps apart from its end of
 * file.
 */
#include "tools/cdxa/file_room.h"

#include <io.h>
#include <windows.h>

namespace vellisk::cdxa {

FileRoom ReserveRoom(std::FILE* file, uint64_t bytes) {
  if (bytes == 0) return FileRoom::Reserved;
  const HANDLE handle = HANDLE(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return FileRoom::NotReserved;
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = LONGLONG(bytes);
  // An allocation size below the current end of file would cut the file back, so reserve before
  // writing data.
  if (SetFileInformationByHandle(handle, FileAllocationInfo, &room, sizeof(room)))
    return FileRoom::Reserved;
  const DWORD error = GetLastError();
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? FileRoom::NoRoom
                                                                     : FileRoom::NotReserved;
}

} // namespace vellisk::cdxa
