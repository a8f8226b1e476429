/*
 * Opens output files through the Windows API and claims disk room for them, handing the caller an
 * ordinary C stream.
 */
#include "tools/system/tool_system.h"
#include "tools/system/win32/handle_stream_win32.h"

namespace vellisk::toolsystem {

// OPEN_ALWAYS, and a file on a disk that holds something emptied by hand (the share mode is the C
// runtime's own for fopen()).
std::FILE* CreateOutputFile(const std::string& path) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  // The handle has just been opened, so its position is 0 and SetEndOfFile cuts the file there. An
  // empty file skips the call, and devices and pipes skip the whole test.
  if (GetFileType(handle) == FILE_TYPE_DISK &&
      (!GetFileSizeEx(handle, &size) || (size.QuadPart > 0 && !SetEndOfFile(handle)))) {
    CloseHandle(handle);
    return nullptr;
  }
  return StreamOfHandle(handle, _O_WRONLY | _O_BINARY, "wb");
}

FileRoom ReserveRoom(std::FILE* file, uint64_t bytes) {
  if (bytes == 0) return FileRoom::Reserved;
  const HANDLE handle = HANDLE(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return FileRoom::NotReserved;
  // An allocation below the end of file would cut the file, so room is claimed before data is
  // written.
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = LONGLONG(bytes);
  if (SetFileInformationByHandle(handle, FileAllocationInfo, &room, sizeof(room)))
    return FileRoom::Reserved;
  const DWORD error = GetLastError();
  // Other errors only mean that no room was set aside; CopyFileBytes gives up on NoRoom alone.
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? FileRoom::NoRoom
                                                                     : FileRoom::NotReserved;
}

} // namespace vellisk::toolsystem
