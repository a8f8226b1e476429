#include "tools/system/tool_system.h"
#include "tools/system/page_buffer.h"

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

} // namespace vellisk::toolsystem
