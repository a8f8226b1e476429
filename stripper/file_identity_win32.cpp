#include "stripper/file_identity.h"

#include <io.h>
#include <windows.h>

namespace vellisk {
namespace {

bool Identify(HANDLE handle, BY_HANDLE_FILE_INFORMATION& facts) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &facts) != 0;
}

} // namespace

// A file is its volume serial number and file index. The path is opened for attribute queries
// only and shares everything, so neither the file nor anyone else's use of it is disturbed.
bool SameFile(std::FILE* stream, const char* path) {
  BY_HANDLE_FILE_INFORMATION open_file;
  if (!Identify(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), open_file)) return false;
  const HANDLE named = CreateFileA(path, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION named_file;
  const bool known = Identify(named, named_file);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return known && open_file.dwVolumeSerialNumber == named_file.dwVolumeSerialNumber &&
         open_file.nFileIndexHigh == named_file.nFileIndexHigh &&
         open_file.nFileIndexLow == named_file.nFileIndexLow;
}

} // namespace vellisk
