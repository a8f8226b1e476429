// The system services under the text-file functions: byte streams opened by a 16-bit path, an
// existence test and a folder search by pattern. UTF-8 conversion is in text_services.h.
#pragma once

#include <cstdio>

#include "textlib_config.h"

namespace textlib {

// mode is "rb", "wb" or "rb+"; null when the file cannot be opened so.
FILE* OpenStreamCall(const GChar* path, const char* mode);
// 64-bit positions of a stream; -1 on failure.
long long StreamTellCall(FILE* stream);
bool StreamSeekCall(FILE* stream, long long offset, int origin);

bool PathExistsCall(const GChar* path);

// One entry of a folder search.
struct FoundEntry {
  GChar name[260];
  bool folder;
};

// As FindFirstFileW / FindNextFileW / FindClose; a null search when nothing matches.
void* FindFirstCall(const GChar* pattern, FoundEntry& entry);
bool FindNextCall(void* search, FoundEntry& entry);
void FindCloseCall(void* search);

} // namespace textlib
