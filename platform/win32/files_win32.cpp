#include "platform/files.h"

#include <windows.h>
#include <io.h>

namespace vellisk::platform {

std::FILE* OpenStream(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

bool ReplaceFileWith(const std::string& source, const std::string& target) {
  return MoveFileExA(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool RemoveFileAt(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

bool FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return false;
  return _commit(_fileno(stream)) == 0;
}

} // namespace vellisk::platform
