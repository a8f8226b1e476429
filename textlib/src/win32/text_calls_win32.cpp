// The text-file functions' services on Windows: the run-time's wide streams and the system's
// conversion, attribute and search calls.
#include <windows.h>

#include <cstdio>

#include "text_calls.h"

namespace textlib {

FILE* OpenStreamCall(const GChar* path, const char* mode) {
  // Starts as all zeros and at most three characters are copied, so even "rb+" stays terminated.
  wchar_t wideMode[4] = {};
  for (int i = 0; i < 3 && mode[i] != 0; ++i) wideMode[i] = static_cast<wchar_t>(mode[i]);
  return _wfopen(path, wideMode);
}

long long StreamTellCall(FILE* stream) { return _ftelli64(stream); }

bool StreamSeekCall(FILE* stream, long long offset, int origin) {
  return _fseeki64(stream, offset, origin) == 0;
}

bool PathExistsCall(const GChar* path) {
  // Folders have attributes as well, so they count as existing.
  return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

namespace {

void TakeEntry(const WIN32_FIND_DATAW& data, FoundEntry& entry) {
  // The limit includes the terminator, so a longer name would be cut to 259 units and still end in
  // zero.
  lstrcpynW(entry.name, data.cFileName, sizeof entry.name / sizeof entry.name[0]);
  entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

void* FindFirstCall(const GChar* pattern, FoundEntry& entry) {
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(pattern, &data);
  // The system signals failure with INVALID_HANDLE_VALUE, which is not null; it is translated
  // because callers test for null.
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  TakeEntry(data, entry);
  return search;
}

bool FindNextCall(void* search, FoundEntry& entry) {
  WIN32_FIND_DATAW data;
  // The end of the matches and an error both give false, and the entry keeps its last content.
  if (!FindNextFileW(search, &data)) return false;
  TakeEntry(data, entry);
  return true;
}

void FindCloseCall(void* search) { FindClose(search); }

} // namespace textlib
