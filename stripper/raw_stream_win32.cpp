#include "stripper/raw_stream.h"

#include <io.h>
#include <windows.h>

namespace vellisk {

std::FILE* OpenRawInput(const char* path) {
  return std::fopen(path, "rb");
}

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

std::int64_t TellStream(std::FILE* stream) {
  return _ftelli64(stream);
}

} // namespace vellisk
