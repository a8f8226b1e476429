#include "platform/folders.h"

#include "platform/posix/path_form_posix.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vellisk::platform {

std::string CurrentDirectory() {
  char* text = getcwd(nullptr, 0);
  if (!text) return {};
  std::string folder = text;
  std::free(text);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return ApplicationPath(folder);
}

std::string ProgramFilePath() {
  char path[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return {};
  return ApplicationPath(std::string(path, size_t(length)));
}

bool HasDrive(const std::string& path) {
  return path.find(':') != std::string::npos ||
         (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

void CreateFolderChain(const std::string& folder) {
  const std::string path = SystemPath(folder);
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == '/') {
      const std::string prefix = path.substr(0, at);
      if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
        struct stat info;
        if (stat(prefix.c_str(), &info) != 0) return;
      }
    }
  }
}

namespace {

// The order Windows lists a folder in on NTFS: names compared unit by unit after upper-casing.
// The file system's own order (hash order on ext4) would give another disc.ctl, image and table
// on every machine.
bool ListsBefore(const FolderEntry& a, const FolderEntry& b) {
  auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
      [&](char x, char y) { return upper((unsigned char)x) < upper((unsigned char)y); });
}

} // namespace

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& pattern) {
  std::string folder = SystemPath(pattern);
  if (folder.size() >= 2 && folder.compare(folder.size() - 2, 2, "/*") == 0)
    folder.resize(folder.size() - 2);
  if (folder.empty()) folder = "/";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (dirent* entry = readdir(dir)) {
    bool isDirectory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat info;
      const std::string full = folder + "/" + entry->d_name;
      isDirectory = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    entries.push_back({entry->d_name, isDirectory});
  }
  closedir(dir);
  std::stable_sort(entries.begin(), entries.end(), ListsBefore);
  return entries;
}

// The device and the file number; stat() follows links to the folder they name.
std::optional<std::string> FolderIdentity(const std::string& folder) {
  struct stat info;
  if (stat(SystemPath(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

unsigned long ListingEndCode() { return 18; } // the Win32 code for no more files

} // namespace vellisk::platform
