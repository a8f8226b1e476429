#include "platform/files.h"

#include <windows.h>
#include <io.h>

namespace vellisk::platform {

std::FILE* OpenStream(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

void MoveReadStream(std::FILE* stream, long offset) {
  // For a byte-mode read stream the next byte lies at the descriptor's position less the bytes
  // left in the buffer (an ungetc adds to those): one system call, where a seek would discard the
  // buffer and cost a read as well. A stream at its end seeks all the same, which clears the end
  // mark for data added since.
  const long descriptor = _lseek(_fileno(stream), 0, SEEK_CUR);
  if (std::feof(stream) || descriptor < 0 || stream->_cnt < 0 || descriptor - stream->_cnt != offset)
    std::fseek(stream, offset, SEEK_SET);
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
