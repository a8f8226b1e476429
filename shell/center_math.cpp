#include "shell/center_math.h"

namespace vellisk {

namespace {

// One axis: the centred start, clamped against 0 first and the far edge second.
int32_t Place(int32_t size, int32_t desktopStart, int32_t desktopSize, int32_t farEdge) {
  int32_t start = (desktopSize - size) / 2 + desktopStart; // C++ division truncates toward zero
  if (start < 0)
    start = 0;
  else if (start + size > farEdge)
    start = farEdge - size;
  return start;
}

} // namespace

ScreenRect WorkAreaOrScreen(const std::optional<ScreenRect>& workArea, int32_t screenWidth,
                            int32_t screenHeight) {
  if (workArea) return *workArea;
  return ScreenRect{0, 0, screenWidth, screenHeight};
}

ScreenPoint CenteredPosition(const ScreenRect& window, const ScreenRect& desktop,
                             const ScreenRect& workArea) {
  const int32_t w = window.right - window.left;
  const int32_t h = window.bottom - window.top;
  return ScreenPoint{Place(w, desktop.left, desktop.right - desktop.left, workArea.right),
                     Place(h, desktop.top, desktop.bottom - desktop.top, workArea.bottom)};
}

} // namespace vellisk
