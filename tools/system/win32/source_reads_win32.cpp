#include "tools/system/tool_system.h"
#include "tools/system/page_buffer.h"

#include <io.h>
#include <windows.h>

#include <cstring>

namespace vellisk::toolsystem {

// One read for all the pieces, then each copied to its place: a read per piece through the
// stream's 4 KiB buffer costs a system call every two sectors, far dearer under Wine than the
// copy (Windows has scattered reads only for unbuffered, page-aligned ones).
bool ReadPieces(std::FILE* file, uint8_t* const* targets, size_t count, size_t size,
                size_t lastSize) {
  if (count == 0) return true;
  const size_t total = (count - 1) * size + lastSize;
  thread_local PageBuffer bytes;
  if (bytes.size() < total) bytes.Resize(total);
  if (std::fread(bytes.data(), 1, total, file) != total) return false;
  for (size_t i = 0; i < count; ++i)
    std::memcpy(targets[i], bytes.data() + i * size, i + 1 == count ? lastSize : size);
  return true;
}

// ReadFile with the offset in its OVERLAPPED: one call, no seek, and none of the stream's buffer.
bool ReadAt(std::FILE* file, uint64_t offset, uint8_t* into, size_t bytes) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return false;
  for (size_t done = 0; done < bytes;) {
    const uint64_t at = offset + done;
    OVERLAPPED place = {};
    place.Offset = DWORD(at & 0xFFFFFFFFu);
    place.OffsetHigh = DWORD(at >> 32);
    const DWORD want = DWORD(bytes - done < 0x40000000u ? bytes - done : 0x40000000u);
    DWORD got = 0;
    if (!ReadFile(handle, into + done, want, &got, &place) || got == 0) return false;
    done += got;
  }
  return true;
}

} // namespace vellisk::toolsystem
