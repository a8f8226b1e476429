/*
 * Obtains the window's drawing context and, through UpdateDC, uses it as a check before a paint.
 */
#include "shell/window/window_utils.h"

#include "shell/records.h"
#include "support/messages.h"

namespace vellisk {

namespace {
constexpr const char* kErrorCaption = "Error!";
}

HDC RetDC(HWND window) {
  HDC context = GetWindowDC(window);
  if (!context) ShowMessage(kErrorCaption, kFailFormat, "RetDC()");
  return context;
}

int UpdateDC() {
  HWND window = static_cast<HWND>(gMainWindowState->MainWindow);
  HDC context = RetDC(window);
  if (!context) {
    ShowMessage(kErrorCaption, kFailFormat, "UpdateDC()");
    return 0;
  }
  // The context served only as the check, and one from GetWindowDC must be given back.
  ReleaseDC(window, context);
  SendMessageW(window, WM_PAINT, 0, 0);
  return 0;
}

} // namespace vellisk
