/*
 * Maps a whole disk file read-only into memory; Open sets the size and the view, and the
 * destructor releases the view. Folders, devices and pipes are refused.
 */
#include "tools/system/tool_system.h"

#include <windows.h>

namespace vellisk::toolsystem {

bool MappedFile::Open(const std::string& given) {
  const std::string path = ExistingFileForm(given);
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool mapped = false;
  LARGE_INTEGER size;
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
      !(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
    size_ = uint64_t(size.QuadPart);
    if (size_ == 0) {
      // Only a 32-bit build can fail this test, with a file of 4 GiB or more.
      mapped = true; // a mapping of no bytes cannot be made, and none is needed
    } else if (size_ <= SIZE_MAX) {
      const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (mapping) {
        // Zero offset and zero length map the file from its start to its end.
        base_ = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        mapped = base_ != nullptr;
        CloseHandle(mapping); // the view keeps the mapping
      }
    }
  }
  CloseHandle(file);
  return mapped;
}

MappedFile::~MappedFile() {
  // An empty file was opened without a view, so there is nothing to unmap.
  if (base_) UnmapViewOfFile(base_);
}

} // namespace vellisk::toolsystem
