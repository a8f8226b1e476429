// GFile's name services on a posix system. Paths come back with slashes; backslashes in the
// names given count as separators too.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "file_calls.h"
#include "native_path_posix.h"

namespace textlib {

namespace {

bool IsSeparator(GChar c) { return c == u'/' || c == u'\\'; }

std::u16string CurrentFolder() {
  std::vector<char> buffer(256);
  while (!getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::u16string();
    buffer.resize(buffer.size() * 2);
  }
  return FromUtf8(buffer.data());
}

// Copies `text` with a zero unit into `buffer`; the length, or the size needed when it does not
// fit.
int Deliver(const std::u16string& text, int size, GChar* buffer) {
  const int needed = static_cast<int>(text.size()) + 1;
  if (needed > size) return needed;
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return needed - 1;
}

size_t LastComponent(const std::u16string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i)
    if (IsSeparator(path[i])) start = i + 1;
  return start;
}

} // namespace

// Resolved by text alone, as on Windows: ".", ".." and repeated separators are folded, links are
// not followed and the file need not exist.
int GetFullPathNameCall(const GChar* name, int size, GChar* buffer, int& filePart) {
  filePart = -1;
  const std::u16string given(name);
  if (given.empty()) return 0;
  std::u16string whole = IsSeparator(given[0]) ? given : CurrentFolder() + u'/' + given;

  std::vector<std::u16string> parts;
  std::u16string part;
  for (size_t i = 0; i <= whole.size(); ++i) {
    if (i < whole.size() && !IsSeparator(whole[i])) {
      part += whole[i];
      continue;
    }
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    part.clear();
  }

  std::u16string full;
  for (const std::u16string& each : parts) full += u'/' + each;
  const bool folderForm = IsSeparator(given.back()) || full.empty();
  if (folderForm)
    full += u'/';
  else
    filePart = static_cast<int>(LastComponent(full));
  const int written = Deliver(full, size, buffer);
  if (written >= size) filePart = -1;
  return written;
}

// Posix file systems keep names exactly as given: case is preserved and nothing is re-encoded.
bool GetVolumeFlagsCall(const GChar* root, unsigned int& flags) {
  struct statvfs volume;
  if (statvfs(NativePath(root).c_str(), &volume) != 0) return false;
  flags = CaseIsPreserved | UnicodeStoredOnDisk;
  return true;
}

// Only reached for volumes that do not preserve case, which this layer never reports.
void UpperCaseCall(GChar* text) {
  for (; *text != 0; ++text)
    if (*text >= u'a' && *text <= u'z') *text = static_cast<GChar>(*text - (u'a' - u'A'));
}

bool FindStoredNameCall(const GChar* name, GChar (&stored)[PathUnits]) {
  struct stat info;
  if (lstat(NativePath(name).c_str(), &info) != 0) return false;
  const std::u16string given(name);
  const std::u16string last = given.substr(LastComponent(given), PathUnits - 1);
  return Deliver(last, PathUnits, stored) < PathUnits;
}

bool GetFileTitleCall(const GChar* path, GChar* title, int size) {
  const std::u16string whole(path);
  const std::u16string last = whole.substr(LastComponent(whole));
  return !last.empty() && Deliver(last, size, title) < size;
}

// Like MoveFileW, an existing target is never replaced.
void MoveFileCall(const GChar* from, const GChar* to) {
  const std::string source = NativePath(from);
  const std::string target = NativePath(to);
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) return;
#endif
  struct stat info;
  if (lstat(target.c_str(), &info) == 0) return;
  rename(source.c_str(), target.c_str());
}

void DeleteFileCall(const GChar* path) {
  unlink(NativePath(path).c_str()); // refuses folders, as DeleteFileW does
}

} // namespace textlib
