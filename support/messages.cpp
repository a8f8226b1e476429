#include "support/messages.h"

#include "platform/boxes.h"

namespace vellisk {

void ShowMessage(const char* caption, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  platform::ShowBox(caption ? caption : "", text);
}

int ShowAppMessage(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  platform::ShowBox(kProductCaption, text);
  return 1;
}

} // namespace vellisk
