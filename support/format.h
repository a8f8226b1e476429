// printf-style formatting into new strings. A finished path is always an argument of "%s".
#pragma once
#include <cstdarg>
#include <string>

#define VELLISK_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))

namespace vellisk {

// The formatted text: measured first, then formatted once into a string of exactly that length.
std::string FormatString(const char* format, ...) VELLISK_PRINTF(1, 2);
std::string FormatStringV(const char* format, std::va_list args);

} // namespace vellisk
