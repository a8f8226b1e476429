#include "tools/system/tool_system.h"

#include <fcntl.h>

#include <cerrno>

namespace vellisk::toolsystem {

// A file that open() creates is not truncated, so fopen() is all it takes.
std::FILE* CreateOutputFile(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

FileRoom ReserveRoom(std::FILE* file, uint64_t bytes) {
  if (bytes == 0) return FileRoom::Reserved;
  if (::fallocate(fileno(file), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes)) == 0)
    return FileRoom::Reserved;
  return errno == ENOSPC || errno == EDQUOT ? FileRoom::NoRoom : FileRoom::NotReserved;
}

} // namespace vellisk::toolsystem
