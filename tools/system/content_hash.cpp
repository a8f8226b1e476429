/*
 * Writes bytes as hexadecimal text, the high half of each byte first, so 0x3a becomes "3a".
 */
#include "tools/system/tool_system.h"

namespace vellisk::toolsystem {

std::string HexOf(const uint8_t* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

} // namespace vellisk::toolsystem
