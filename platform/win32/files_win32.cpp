#include "platform/files.h"

#include "platform/win32/long_paths_win32.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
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

namespace {

HANDLE HandleOf(std::FILE* stream) { return HANDLE(_get_osfhandle(_fileno(stream))); }

// fopen's work for a path in the long form, which the run-time does not take: the access,
// creation and descriptor flags of a stdio mode, and a stream over the handle (the end is a twin
// of toolsystem::StreamOfHandle, which this layer does not see).
std::FILE* OpenLongForm(const std::string& path, const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  DWORD access = 0, creation = 0;
  int flags = _O_BINARY;
  switch (mode[0]) {
  case 'r':
    access = GENERIC_READ | (plus ? GENERIC_WRITE : 0);
    creation = OPEN_EXISTING;
    flags |= plus ? _O_RDWR : _O_RDONLY;
    break;
  case 'w':
    access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
    creation = CREATE_ALWAYS;
    flags |= plus ? _O_RDWR : _O_WRONLY;
    break;
  case 'a':
    access = GENERIC_WRITE | (plus ? GENERIC_READ : 0);
    creation = OPEN_ALWAYS;
    flags |= (plus ? _O_RDWR : _O_WRONLY) | _O_APPEND;
    break;
  default: errno = EINVAL; return nullptr;
  }
  const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (!file) _close(fd);
  return file;
}

} // namespace

std::string MessagePath(const std::string& path) { return path; }

// The run-time refuses a folder itself; a device name (NUL, CON, COM1) or a pipe opens, and a
// console or a pipe would be read without end. What is not a file on a disk is refused.
std::FILE* OpenStream(const std::string& path, const char* mode) {
  const std::string form = FilePathForm(path);
  std::FILE* file =
      IsLongForm(form) ? OpenLongForm(form, mode) : std::fopen(path.c_str(), mode);
  if (!file) return nullptr;
  if (GetFileType(HandleOf(file)) != FILE_TYPE_DISK) {
    std::fclose(file);
    errno = ENODEV;
    return nullptr;
  }
  return file;
}

std::optional<int64_t> StreamSize(std::FILE* stream) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(stream), &size)) return std::nullopt;
  return int64_t(size.QuadPart);
}

void MoveReadStream(std::FILE* stream, long offset) {
  // For a byte-mode read stream the next byte lies at the descriptor's position less the bytes
  // left in the buffer (an ungetc adds to those): one system call, where a seek would discard the
  // buffer and cost a read as well. A stream at its end seeks all the same, which clears the end
  // mark for data added since.
  const long descriptor = _lseek(_fileno(stream), 0, SEEK_CUR);
  if (std::feof(stream) || descriptor < 0 || stream->_cnt < 0 ||
      descriptor - stream->_cnt != offset)
    std::fseek(stream, offset, SEEK_SET);
}

// The system resolves every link of a path when it opens it; the name it opened is the target.
std::string FinalTarget(const std::string& path) {
  const HANDLE file =
      CreateFileA(FilePathForm(path).c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char buffer[MAX_PATH * 2];
  const DWORD length = GetFinalPathNameByHandleA(file, buffer, sizeof(buffer),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(file);
  if (length == 0 || length >= sizeof(buffer)) return path;
  std::string target(buffer, length);
  // The name comes back in its long form, "\\?\C:\..." (or "\\?\UNC\server\..."), which the
  // 8-bit file functions of the run-time do not take; a name that is a device's keeps it.
  std::string plain = target;
  if (target.rfind("\\\\?\\UNC\\", 0) == 0)
    plain = "\\" + target.substr(7);
  else if (IsLongForm(target))
    plain = target.substr(4);
  return FilePathForm(plain) == plain ? plain : target;
}

bool SomethingAt(const std::string& path) {
  return GetFileAttributesA(FilePathForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ReplaceFileA keeps the replaced file's attributes, owner and access lists; only further hard
// links, which would keep the old content, need a write in place.
bool TakeOverIdentity(std::FILE* existing, std::FILE*) {
  BY_HANDLE_FILE_INFORMATION facts;
  if (!GetFileInformationByHandle(HandleOf(existing), &facts)) return false;
  return facts.nNumberOfLinks <= 1;
}

bool RewriteInPlace(std::FILE* file, const unsigned char* data, size_t size) {
  const HANDLE handle = HandleOf(file);
  LARGE_INTEGER old;
  if (std::fflush(file) != 0 || !GetFileSizeEx(handle, &old)) return false;
  LARGE_INTEGER wanted;
  wanted.QuadPart = LONGLONG(size);
  if (wanted.QuadPart > old.QuadPart) {
    // Extending the end takes the clusters; on a full disk it fails before a byte has changed.
    const bool grown =
        SetFilePointerEx(handle, wanted, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
    if (!grown) {
      SetFilePointerEx(handle, old, nullptr, FILE_BEGIN);
      SetEndOfFile(handle);
      return false;
    }
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  if (size > 0 && std::fwrite(data, 1, size, file) != size) return false;
  if (std::fflush(file) != 0) return false;
  if (wanted.QuadPart < old.QuadPart &&
      !(SetFilePointerEx(handle, wanted, nullptr, FILE_BEGIN) && SetEndOfFile(handle)))
    return false;
  return FlushFileBuffers(handle) != FALSE;
}

bool ReplaceFileWith(const std::string& sourcePath, const std::string& targetPath) {
  const std::string source = FilePathForm(sourcePath);
  const std::string target = FilePathForm(targetPath);
  const DWORD attributes = GetFileAttributesA(target.c_str());
  // ReplaceFileA needs a file to replace; a new target is moved into place. Some file systems lack
  // it, and Wine's moves the file without its attributes: the move does the same in one step, and
  // the attributes of the old file are given back where they did not stay.
  if (!ReplaceFileA(target.c_str(), source.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr,
                    nullptr) &&
      !MoveFileExA(source.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return false;
  if (attributes != INVALID_FILE_ATTRIBUTES && GetFileAttributesA(target.c_str()) != attributes)
    SetFileAttributesA(target.c_str(), attributes);
  return true;
}

bool RemoveFileAt(const std::string& path) {
  return DeleteFileA(FilePathForm(path).c_str()) != FALSE;
}

bool FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return false;
  return _commit(_fileno(stream)) == 0;
}

bool ProgramFileAt(const std::string& path) {
  for (const std::string& name : {path, path + ".exe"}) {
    const DWORD attributes = GetFileAttributesA(FilePathForm(name).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return true;
  }
  return false;
}

std::optional<uint64_t> WrittenStamp(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  if (!GetFileAttributesExA(FilePathForm(path).c_str(), GetFileExInfoStandard, &facts) ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return (uint64_t(facts.ftLastWriteTime.dwHighDateTime) << 32) |
         facts.ftLastWriteTime.dwLowDateTime;
}

} // namespace vellisk::platform
