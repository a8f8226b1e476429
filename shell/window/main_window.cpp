/*
 * Builds the main window in steps and stops at the first checked one that fails, after a message.
 * The handles go into the shared MainWindowState, from which UpdateDC and StatusBar read them, so
 * the order of the steps matters. The window is shown only once it is centred and has its bar.
 */
#include "shell/window/main_window.h"

#include "resources/resource_ids.h"
#include "shell/records.h"
#include "shell/window/window_utils.h"
#include "support/messages.h"

#include <shellapi.h>

namespace vellisk {

namespace {

// Fixed size: caption, system menu and minimise box; no maximise box, no sizing border.
constexpr DWORD kMainStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
static_assert(kMainStyle == 0x02CA0000, "the main window's style");

constexpr int32_t kInitialWidth = 320;
constexpr int32_t kInitialHeight = 240;

// Alt+C is taken from every other program while the window lives.
constexpr int kHotKeyId = 1;
constexpr UINT kHotKeyC = 0x43;

int Failed(const char* step) {
  ShowMessage(kProductCaption, kFailFormat, step);
  return 0;
}

} // namespace

int CreateMainWindow(HINSTANCE instance, int showCode) {
  MainWindowState& state = *gMainWindowState;
  state.Instance = instance;
  state.MainMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAIN_MENU));
  if (!state.MainMenu) return Failed("LoadMenuA()");

  state.ClientWidth = kInitialWidth;
  state.ClientHeight = kInitialHeight;
  RECT outer{0, 0, kInitialWidth, kInitialHeight};
  // Grows the rectangle outward from the drawing area, so left and top turn negative; TRUE makes
  // room for the menu. The status bar's 20 pixels are added only at creation, not in WindowRect.
  AdjustWindowRect(&outer, kMainStyle, TRUE);
  state.WindowRect = {outer.left, outer.top, outer.right, outer.bottom};

  const WindowTexts& texts = LoadedWindowTexts();
  HWND window =
      CreateWindowExW(0, texts.ClassName, texts.Title, kMainStyle, 0, 0, outer.right - outer.left,
                      outer.bottom - outer.top + kStatusBarHeight, nullptr,
                      static_cast<HMENU>(state.MainMenu), instance, nullptr);
  state.MainWindow = window;
  if (!window) return Failed("CreateWindow()");

  // Center and UpdateDC return 0 for success, the reverse of this function's own result.
  if (Center(window) != 0) return Failed("Center()");
  if (UpdateDC() != 0) return Failed("UpdateDC()");
  RegisterHotKey(window, kHotKeyId, MOD_ALT, kHotKeyC);
  if (!StatusBar()) return Failed("StatusBar()");
  // From here on Resize adds the bar's height and rebuilds it.
  state.StatusShown = 1;

  ShowWindow(window, showCode);
  UpdateWindow(window);
  DragAcceptFiles(window, TRUE);
  return 1;
}

} // namespace vellisk
