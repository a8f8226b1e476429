#include "platform/boxes.h"

#include <windows.h>

namespace vellisk::platform {

// The line goes to standard error as well: a batch run started from a shell or a script, or with
// its error stream redirected, is read there, not on a screen. A program started from the desktop
// has no error stream, and the write goes nowhere.
void ShowBox(const std::string& caption, const std::string& text) {
  WriteBoxLine(caption, text);
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

} // namespace vellisk::platform
