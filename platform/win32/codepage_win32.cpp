/*
 * Converts between the system's ANSI code page and UTF-16 by calling the system twice, first to
 * measure, then to fill a string of that size.
 */
#include "platform/codepage.h"

#include <windows.h>

namespace vellisk::platform {

std::u16string AnsiToWide(const std::string& text) {
  // The conversion call fails on a length of 0, so empty text returns early.
  if (text.empty()) return {};
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
  std::u16string wide(size_t(units), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()),
                      reinterpret_cast<wchar_t*>(wide.data()), units);
  return wide;
}

std::string WideToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const auto* units = reinterpret_cast<const wchar_t*>(text.data());
  // Passing the length keeps a terminator out of the count.
  const int bytes =
      WideCharToMultiByte(CP_ACP, 0, units, int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, units, int(text.size()), narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

} // namespace vellisk::platform
