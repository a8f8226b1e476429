#include "platform/files.h"

#include <windows.h>
#include <io.h>

#include <cstddef>
#include <type_traits>

// MoveReadStream reads the count of buffered bytes from msvcrt's FILE, whose layout is
// {_ptr, _cnt, _base, _flag, _file, _charbuf, _bufsiz, _tmpfname}. The universal C runtime keeps
// FILE opaque; any other layout must not build, or the count read would be some other field.
#if defined(_UCRT)
#error "files_win32.cpp reads msvcrt's FILE layout; the universal C runtime has none to read"
#endif
static_assert(std::is_same_v<decltype(std::FILE::_cnt), int>, "msvcrt's FILE::_cnt is an int");
static_assert(offsetof(std::FILE, _cnt) == sizeof(char*), "msvcrt's FILE::_cnt follows _ptr");
static_assert(sizeof(std::FILE) == 3 * sizeof(char*) + 5 * sizeof(int),
              "msvcrt's FILE holds three pointers and five ints");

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
