#include "platform/folders.h"

#include <windows.h>
#include <shlobj.h>

#include <direct.h>

namespace vellisk::platform {

std::string CurrentDirectory() {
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
  return std::string(path, length < sizeof(path) ? length : sizeof(path) - 1);
}

bool HasDrive(const std::string& path) { return path.find(':') != std::string::npos; }

void CreateFolderChain(const std::string& folder) {
  SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& pattern) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    entries.push_back({data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return entries;
}

unsigned long ListingEndCode() { return ERROR_NO_MORE_FILES; }

} // namespace vellisk::platform
