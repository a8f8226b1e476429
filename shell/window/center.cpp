/*
 * Moves a window to a position computed from its own rectangle, the desktop's and the work area,
 * all in screen coordinates.
 */
#include "shell/window/window_utils.h"

#include "shell/center_math.h"

#include <optional>

namespace vellisk {

namespace {

ScreenRect FromRect(const RECT& r) { return ScreenRect{r.left, r.top, r.right, r.bottom}; }

// None when the system query fails; the caller passes the screen size along for that case.
std::optional<ScreenRect> ReadWorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return std::nullopt;
  return FromRect(area);
}

} // namespace

int Center(HWND window) {
  RECT own{};
  RECT desktop{};
  GetWindowRect(window, &own);
  GetWindowRect(GetDesktopWindow(), &desktop);
  const ScreenRect area = WorkAreaOrScreen(ReadWorkArea(), GetSystemMetrics(SM_CXSCREEN),
                                           GetSystemMetrics(SM_CYSCREEN));
  const ScreenPoint at = CenteredPosition(FromRect(own), FromRect(desktop), area);
  // The two flags make the call ignore the zero size and the null z-order window.
  return SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER) ? 0 : 1;
}

} // namespace vellisk
