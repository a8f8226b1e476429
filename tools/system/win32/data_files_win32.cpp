#include "tools/system/tool_system.h"
#include "tools/system/win32/handle_stream_win32.h"

namespace vellisk::toolsystem {

// A folder does not open without backup semantics, so it is told by its attributes; a device or
// a pipe opens (without waiting) but is no disk file. The share mode is the C runtime's own.
std::FILE* OpenDataFile(const std::string& given, DataFileFault& fault) {
  fault = DataFileFault::CannotOpen;
  const std::string path = ExistingFileForm(given);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    fault = DataFileFault::Folder;
    return nullptr;
  }
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    fault = DataFileFault::NotAFile;
    return nullptr;
  }
  std::FILE* file = StreamOfHandle(handle, _O_RDONLY | _O_BINARY, "rb");
  if (file) fault = DataFileFault::None;
  return file;
}

} // namespace vellisk::toolsystem
