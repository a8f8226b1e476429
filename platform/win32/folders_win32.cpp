/*
 * Answers questions about folders and the running program through Win32 and C runtime calls.
 * Listing and identity lookups pass their path through FilePathForm first, while folder creation
 * hands it on unchanged. A failed lookup gives an empty string or nullopt.
 */
#include "platform/folders.h"

#include "platform/win32/long_paths_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <direct.h>

#include <string>

namespace vellisk::platform {

std::string CurrentDirectory() {
  // Given a null buffer, _getcwd allocates the text itself, so it is freed here once copied.
  char* text = _getcwd(nullptr, 0);
  if (!text) return {};
  std::string folder = text;
  std::free(text);
  // A drive root comes back as "C:\"; folders carry no trailing backslash here.
  if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::string ProgramFilePath() {
  char path[520] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path));
  // A return of 520 means the path was cut, and 519 characters are kept; failure returns 0, hence
  // an empty string.
  return std::string(path, length < sizeof(path) ? length : sizeof(path) - 1);
}

bool HasDrive(const std::string& path) { return path.find(':') != std::string::npos; }

void CreateFolderChain(const std::string& folder) {
  SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& pattern) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(FilePathForm(pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    // A wildcard pattern also yields the entries "." and "..".
    entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return entries;
}

// The volume serial number and the file index; opening the folder goes through links and
// junctions to the folder they name.
std::optional<std::string> FolderIdentity(const std::string& folder) {
  // Zero access is enough to query attributes, and a folder opens only with
  // FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE handle =
      CreateFileA(FilePathForm(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) &&
                     (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(handle);
  if (!known) return std::nullopt;
  // The colons keep index parts 1 and 23 distinct from 12 and 3.
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
         ":" + std::to_string(info.nFileIndexLow);
}

unsigned long ListingEndCode() { return ERROR_NO_MORE_FILES; }

} // namespace vellisk::platform
