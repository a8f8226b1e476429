#include "stripper/raw_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace vellisk {
namespace {

// A twin of toolsystem::OpenDataFile, kept because sectrim links nothing of the system's own.
// The share mode is the C runtime's own for fopen(). A folder does not open without backup
// semantics; a device or a pipe opens but is no disk file.
HANDLE OpenRegular(const char* path, DWORD access, DWORD disposition) {
  const HANDLE handle = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return handle;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

// A twin of toolsystem::StreamOfHandle, kept because sectrim links nothing of the system's own.
std::FILE* StreamOf(HANDLE handle, int flags, const char* mode) {
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, mode);
  if (!stream) _close(fd);
  return stream;
}

} // namespace

std::FILE* OpenRawInput(const char* path) {
  return StreamOf(OpenRegular(path, GENERIC_READ, OPEN_EXISTING), _O_RDONLY | _O_BINARY, "rb");
}

// A twin of toolsystem::CreateOutputFile, kept because sectrim links nothing of the system's own.
// OPEN_ALWAYS and an explicit truncation of a file that holds something, not CREATE_ALWAYS:
// Wine truncates even a new file for CREATE_ALWAYS, and ext4 then writes the whole output
// back when it is closed (a tenth of a second for 500 MiB).
std::FILE* OpenRawOutput(const char* path) {
  const HANDLE handle = OpenRegular(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle, &size) || (size.QuadPart > 0 && !SetEndOfFile(handle))) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = StreamOf(handle, _O_RDWR | _O_BINARY, "w+b");
  if (stream) std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

// A twin of toolsystem::ReserveRoom, kept because sectrim links nothing of the system's own.
bool ReserveOutput(std::FILE* stream, std::int64_t bytes) {
  if (bytes <= 0) return true;
  FILE_ALLOCATION_INFO room{};
  room.AllocationSize.QuadPart = bytes;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (SetFileInformationByHandle(handle, FileAllocationInfo, &room, sizeof(room))) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL) return true;
  errno = ENOSPC;
  return false;
}

void EmptyOutput(std::FILE* stream) { _chsize(_fileno(stream), 0); }

bool ProbeEnd(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  LONG high = 0;
  // With a high part given, INVALID_SET_FILE_POINTER is also a valid low part of a position;
  // only the last-error code tells a failure, so a stale one must not count.
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(handle, 0, &high, FILE_END);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

bool SeekStream(std::FILE* stream, std::int64_t offset, int origin) {
  return _fseeki64(stream, offset, origin) == 0;
}

std::int64_t TellStream(std::FILE* stream) { return _ftelli64(stream); }

} // namespace vellisk
