// The system's ANSI code page and its 16-bit form.
#pragma once
#include <string>

namespace vellisk::platform {

// MultiByteToWideChar with CP_ACP; the posix layer widens each byte to the unit of the same value.
std::u16string AnsiToWide(const std::string& text);
// The default wide-to-narrow conversion; the posix layer keeps units below 256 and writes '?' for others.
std::string WideToAnsi(const std::u16string& text);

} // namespace vellisk::platform
