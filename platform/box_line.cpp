/*
 * Writes to standard error and flushes, so the line is out before the caller goes on.
 */
#include "platform/boxes.h"

#include <cstdio>

namespace vellisk::platform {

void WriteBoxLine(const std::string& caption, const std::string& text) {
  if (caption.empty())
    std::fprintf(stderr, "%s\n", text.c_str());
  else
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

} // namespace vellisk::platform
