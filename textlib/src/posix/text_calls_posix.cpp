// The text-file functions' services on a posix system: streams by UTF-8 path, our UTF-8
// conversion, and a folder search with the wildcards * and ?.
#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <new>
#include <string>

#include "text_calls.h"
#include "native_path_posix.h"

namespace textlib {

FILE* OpenStreamCall(const GChar* path, const char* mode) {
  FILE* stream = fopen(NativePath(path).c_str(), mode);
  struct stat info;
  if (stream && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
    fclose(stream); // a folder opens for reading here, but it is not a file to read
    return nullptr;
  }
  return stream;
}

long long StreamTellCall(FILE* stream) { return ftello(stream); }

bool StreamSeekCall(FILE* stream, long long offset, int origin) {
  return fseeko(stream, static_cast<off_t>(offset), origin) == 0;
}

bool PathExistsCall(const GChar* path) {
  struct stat info;
  return stat(NativePath(path).c_str(), &info) == 0;
}

namespace {

struct Search {
  DIR* folder;
  std::string folderPath;
  std::u16string pattern;
};

// * matches any run of units and ? any one unit; names are compared as stored, case and all.
bool Matches(const std::u16string& pattern, const std::u16string& name) {
  size_t p = 0, n = 0, star = std::u16string::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// As on Windows, a pattern that ends in ".*" also matches names without an extension.
bool MatchesName(const std::u16string& pattern, const std::u16string& name) {
  if (Matches(pattern, name)) return true;
  const size_t n = pattern.size();
  return n >= 2 && pattern.compare(n - 2, 2, u".*") == 0 && Matches(pattern.substr(0, n - 2), name);
}

bool IsFolder(const Search& search, const dirent& found) {
  if (found.d_type == DT_DIR) return true;
  if (found.d_type != DT_UNKNOWN && found.d_type != DT_LNK) return false;
  struct stat info;
  const std::string path = search.folderPath + "/" + found.d_name;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool NextMatch(Search& search, FoundEntry& entry) {
  while (const dirent* found = readdir(search.folder)) {
    const std::u16string name = FromUtf8(found->d_name);
    if (name.size() >= sizeof entry.name / sizeof entry.name[0] ||
        !MatchesName(search.pattern, name))
      continue;
    name.copy(entry.name, name.size());
    entry.name[name.size()] = 0;
    entry.folder = IsFolder(search, *found);
    return true;
  }
  return false;
}

} // namespace

void* FindFirstCall(const GChar* pattern, FoundEntry& entry) {
  const std::u16string whole(pattern);
  const size_t split = whole.find_last_of(u"\\/");
  Search* search = new (std::nothrow) Search();
  if (!search) return nullptr;
  if (split == std::u16string::npos) {
    search->folderPath = ".";
    search->pattern = whole;
  } else {
    const std::u16string folder = whole.substr(0, split);
    search->folderPath = NativePath(folder.empty() ? u"/" : folder.c_str());
    search->pattern = whole.substr(split + 1);
  }
  search->folder = search->pattern.empty() ? nullptr : opendir(search->folderPath.c_str());
  if (!search->folder || !NextMatch(*search, entry)) {
    if (search->folder) closedir(search->folder);
    delete search;
    return nullptr;
  }
  return search;
}

bool FindNextCall(void* search, FoundEntry& entry) {
  return NextMatch(*static_cast<Search*>(search), entry);
}

void FindCloseCall(void* search) {
  Search* open = static_cast<Search*>(search);
  closedir(open->folder);
  delete open;
}

} // namespace textlib
