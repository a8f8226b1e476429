// Where Center puts a window: the arithmetic alone, free of the window system, so any desktop and
// work area can be tried.
#pragma once
#include <cstdint>
#include <optional>

namespace vellisk {

struct ScreenRect {
  int32_t left, top, right, bottom;
};

struct ScreenPoint {
  int32_t x, y;
};

// The work area as read, or, when it could not be read, the whole screen from 0, 0.
ScreenRect WorkAreaOrScreen(const std::optional<ScreenRect>& workArea, int32_t screenWidth,
                            int32_t screenHeight);

// The window centred on the desktop, then clamped: below by 0 only, above by the work area's right
// and bottom edges. The work area's left and top edges play no part, so a window larger than the
// work area ends up at a negative position.
ScreenPoint CenteredPosition(const ScreenRect& window, const ScreenRect& desktop,
                             const ScreenRect& workArea);

} // namespace vellisk
