/*
 * Steps over the program name and the blanks behind it, and returns the rest; null counts as empty
 * text.
 */
#include "shell/command_line.h"

namespace vellisk {

std::string CommandTail(const char* text) {
  // Unsigned, so that codes above 0x7F do not compare as below 0x20 and end the name.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  bool quoted = false;
  for (; *p; ++p) {
    if (*p == '"')
      quoted = !quoted;
    else if (*p <= 0x20 && !quoted)
      break;
  }
  while (*p >= 1 && *p <= 0x20) ++p;
  return reinterpret_cast<const char*>(p);
}

} // namespace vellisk
