// UTF-8 for the posix layer: the conversions that Windows provides with code page 65001, and the
// byte form of a path that the system calls take.
#pragma once

#include <string>

#include "textlib_config.h"

namespace textlib_os {

// As MultiByteToWideChar (65001, no flags, zero-terminated input): the units written including
// the terminating zero; with size 0 the units needed; 0 when `size` is too small. A malformed
// sequence becomes one U+FFFD per maximal invalid part.
int Utf8ToUnits(const char* bytes, GChar* units, int size);

// As WideCharToMultiByte (65001, no flags, zero-terminated input): the bytes written including
// the terminating zero; with size 0 the bytes needed; 0 when `size` is too small. A surrogate
// without its partner becomes U+FFFD.
int UnitsToUtf8(const GChar* units, char* bytes, int size);

std::u16string FromUtf8(const char* bytes);
std::string ToUtf8(const GChar* units);

// A path as the system takes it: UTF-8, backslashes turned into slashes. Null gives "".
std::string NativePath(const GChar* name);

} // namespace textlib_os
