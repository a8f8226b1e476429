// A C stream over a file handle that CreateFileA opened, so a file opened with the system's own
// flags is read and written by the C library like any other.
#pragma once
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace vellisk::toolsystem {

// Takes over `handle`: it is closed when no stream can be made of it. `flags` are _open_osfhandle's
// (_O_RDONLY | _O_BINARY ...), `mode` is fdopen's.
inline std::FILE* StreamOfHandle(HANDLE handle, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (!file) _close(fd);
  return file;
}

} // namespace vellisk::toolsystem
