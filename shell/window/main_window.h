// The main window: its class, its creation, its messages and the "Window Size" dialog.
#pragma once
#include <windows.h>
#include <shellapi.h>

namespace vellisk {

// The window title (string 103) and class name (string 109), loaded once by RunWindowMode and
// in use for the whole run.
struct WindowTexts {
  wchar_t Title[260];
  wchar_t ClassName[260];
};
WindowTexts& LoadedWindowTexts();

void RegisterMainClass(HINSTANCE instance);

// 1 when the window, its menu and its status bar exist and are shown; 0 after a failure message.
int CreateMainWindow(HINSTANCE instance, int showCode);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_COMMAND: true when the id has an action of its own (it has then run).
bool RunCommand(HWND window, int id);

// WM_DROPFILES: identifies every dropped file in drop order. Returns 0.
LRESULT OnDropFiles(HDROP drop);

INT_PTR CALLBACK WindowSizeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace vellisk
