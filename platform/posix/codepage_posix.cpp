#include "platform/codepage.h"

namespace vellisk::platform {

// The byte text is read as ISO 8859-1, so every byte survives the round trip.
std::u16string AnsiToWide(const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (unsigned char byte : text) wide += char16_t(byte);
  return wide;
}

std::string WideToAnsi(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t unit : text) narrow += unit < 256 ? char(unit) : '?';
  return narrow;
}

} // namespace vellisk::platform
