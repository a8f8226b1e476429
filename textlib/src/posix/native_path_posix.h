// Texts of the posix layer in the system's form: UTF-8 bytes, and paths with slashes.
#pragma once

#include <string>

#include "textlib_config.h"

namespace textlib {

std::u16string FromUtf8(const char* bytes);
std::string ToUtf8(const GChar* units);

// A path as the system calls take it: UTF-8, backslashes turned into slashes. Null gives "".
std::string NativePath(const GChar* name);

} // namespace textlib
