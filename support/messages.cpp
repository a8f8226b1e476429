/*
 * Formats printf-style messages, then either shows them in a box, tallied on the way, or prints
 * them to standard output untallied.
 */
#include "support/messages.h"

#include "platform/boxes.h"

#include <cstdio>

namespace vellisk {

namespace {

ShownBoxes& Tally() {
  static ShownBoxes shown;
  return shown;
}

void Show(const std::string& caption, const std::string& text) {
  // Tallied first, so the count already includes this box while it waits to be closed.
  ++Tally().count;
  Tally().lastText = text;
  platform::ShowBox(caption, text);
}

} // namespace

void ShowMessage(const char* caption, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  // A null caption becomes an empty one, as std::string must not be built from null.
  Show(caption ? caption : "", text);
}

void PrintMessage(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  std::fprintf(stdout, "%s\n", text.c_str());
  std::fflush(stdout);
}

int ShowAppMessage(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string text = FormatStringV(format, args);
  va_end(args);
  Show(kProductCaption, text);
  return 1;
}

// The reference stays live: to detect new boxes, copy the count beforehand.
const ShownBoxes& BoxesShown() { return Tally(); }

} // namespace vellisk
