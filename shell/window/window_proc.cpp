#include "shell/window/main_window.h"

#include "shell/window/window_utils.h"

namespace vellisk {

namespace {
// Joystick button messages of the multimedia system; raw input already covers the devices.
constexpr UINT kJoy1ButtonDown = 0x3B5;
constexpr UINT kJoy2ButtonDown = 0x3B6;
} // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
  case WM_INPUT:
  case WM_HOTKEY: // registered only to keep Alt+C from other programs
  case kJoy1ButtonDown:
  case kJoy2ButtonDown: return 0;
  case WM_DESTROY: PostQuitMessage(0); return 0;
  case WM_PAINT: {
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  case WM_COMMAND:
    // Menu items and accelerators alike: only the id counts.
    ShowStatus(kCommandTexts);
    if (!RunCommand(window, LOWORD(wParam))) return DefWindowProcW(window, message, wParam, lParam);
    ShowStatus(kIdleTexts);
    return 0;
  case WM_DROPFILES: return OnDropFiles(reinterpret_cast<HDROP>(wParam));
  default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

} // namespace vellisk
