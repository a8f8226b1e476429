#include "tools/system/tool_system.h"

#include "discrules/device_names.h"

#include <windows.h>

#include <optional>

namespace vellisk::toolsystem {

namespace {

// The long form of any path: a path that names a device's name somewhere is FilePathForm's,
// any other is made absolute first.
std::string LongForm(const std::string& path) {
  const std::string form = FilePathForm(path);
  if (form.rfind("\\\\", 0) == 0) return form;
  char full[MAX_PATH + 1];
  const DWORD length = GetFullPathNameA(form.c_str(), sizeof(full), full, nullptr);
  if (length == 0 || length >= sizeof(full)) return form;
  return "\\\\?\\" + std::string(full, length);
}

bool RemoveLong(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesA(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != 0;
  // A link to a folder goes without what it points at.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") RemoveLong(path + "\\" + name);
      } while (FindNextFileA(search, &found));
      FindClose(search);
    }
  }
  return RemoveDirectoryA(path.c_str()) != 0;
}

} // namespace

std::string FilePathForm(const std::string& path) {
  return discrules::DeviceSafeForm(path, [](const std::string& head) -> std::optional<std::string> {
    char full[MAX_PATH + 1];
    const DWORD length = GetFullPathNameA(head.c_str(), sizeof(full), full, nullptr);
    if (length == 0 || length >= sizeof(full)) return std::nullopt;
    return std::string(full, length);
  });
}

// Each folder from the top down is made where it is missing; the drive and the folders that are
// there already refuse and are passed over. The last one decides.
bool CreateFolders(const std::string& path) {
  const std::string form = FilePathForm(path);
  const size_t skip = form.rfind("\\\\?\\", 0) == 0 ? 4 : 0;
  for (size_t at = form.find_first_of("\\/", skip); at != std::string::npos;
       at = form.find_first_of("\\/", at + 1))
    CreateDirectoryA(form.substr(0, at).c_str(), nullptr);
  CreateDirectoryA(form.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesA(form.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveTree(const std::string& path) { return RemoveLong(LongForm(path)); }

std::string ExistingFileForm(const std::string& path) {
  const std::string form = FilePathForm(path);
  return form != path && GetFileAttributesA(form.c_str()) != INVALID_FILE_ATTRIBUTES ? form : path;
}

} // namespace vellisk::toolsystem
