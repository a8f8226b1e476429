#include "shell/window/window_utils.h"

#include "shell/records.h"
#include "support/messages.h"

namespace vellisk {

namespace {
// SWP_NOSIZE is absent: keep place, z-order and activation, and skip the changing message.
constexpr UINT kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING;
static_assert(kSizeOnly == 0x416, "the flags of the size change");
} // namespace

int Resize(HWND window, int32_t width, int32_t height) {
  MainWindowState& state = *gMainWindowState;
  // The bar does not follow its parent's size; a new one is built below. Until then texts go
  // nowhere, and not to a window that might later reuse the old bar's handle.
  DestroyWindow(static_cast<HWND>(state.StatusWindow));
  state.StatusWindow = nullptr;
  const BOOL hasMenu = GetMenu(window) != nullptr;

  const int32_t clientHeight = state.StatusShown ? height + kStatusBarHeight : height;
  RECT outer{0, 0, width, clientHeight};
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
  if (!AdjustWindowRectEx(&outer, style, hasMenu, exStyle))
    return ShowAppMessage(kFailFormat, "AdjustWindowRectEx()");

  if (!SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                    kSizeOnly))
    return ShowAppMessage(kFailFormat, "Resize()");

  // The system may refuse the size (below a window's minimum width, or a menu bar that wraps).
  RECT client{};
  GetClientRect(window, &client);
  if (client.right - client.left != width || client.bottom - client.top != clientHeight)
    return ShowAppMessage(kFailFormat, "Resize()");

  if (state.StatusShown && !StatusBar()) return ShowAppMessage(kFailFormat, "StatusBar()");
  return 0;
}

} // namespace vellisk
