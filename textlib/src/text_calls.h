// The system services under the text-file functions: byte streams opened by a 16-bit path, an
// existence test, UTF-8 conversion and a folder search by pattern.
#pragma once

#include <cstdio>

#include "textlib_config.h"

namespace textlib_os {

// mode is "rb", "wb" or "rb+"; null when the file cannot be opened so.
FILE* OpenStreamCall(const GChar* path, const char* mode);
// 64-bit positions of a stream; -1 on failure.
long long StreamTellCall(FILE* stream);
bool StreamSeekCall(FILE* stream, long long offset, int origin);

bool PathExistsCall(const GChar* path);

// As WideCharToMultiByte / MultiByteToWideChar with code page 65001, no flags, zero-terminated
// input: the count written including the terminator, with size 0 the count needed, 0 on failure.
int UnitsToUtf8Call(const GChar* text, char* bytes, int size);
int Utf8ToUnitsCall(const char* bytes, GChar* text, int size);

// One entry of a folder search.
struct FoundEntry
{
    GChar name[260];
    bool folder;
};

// As FindFirstFileW / FindNextFileW / FindClose; a null search when nothing matches.
void* FindFirstCall(const GChar* pattern, FoundEntry& entry);
bool FindNextCall(void* search, FoundEntry& entry);
void FindCloseCall(void* search);

} // namespace textlib_os
