#include "shell/center_math.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

struct Case {
  const char* what;
  ScreenRect window;
  ScreenRect desktop;
  std::optional<ScreenRect> workArea;
  int32_t screenWidth, screenHeight;
  ScreenPoint expected;
};

constexpr ScreenRect kDesktop{0, 0, 1024, 768};

const Case cases[] = {
    {"336x310 inside a 1024x728 work area",
     {0, 0, 336, 310},
     kDesktop,
     ScreenRect{0, 0, 1024, 728},
     1024,
     768,
     {344, 229}},
    // The window's own position does not matter, only its size.
    {"a window placed elsewhere",
     {500, 400, 836, 710},
     kDesktop,
     ScreenRect{0, 0, 1024, 728},
     1024,
     768,
     {344, 229}},
    // 760 high fits on the 768-pixel screen (y = 4) but not in a 728-pixel work area (y = -32).
    {"tall window, work area read",
     {0, 0, 336, 760},
     kDesktop,
     ScreenRect{0, 0, 1024, 728},
     1024,
     768,
     {344, -32}},
    {"tall window, work area unreadable",
     {0, 0, 336, 760},
     kDesktop,
     std::nullopt,
     1024,
     768,
     {344, 4}},
    {"work area unreadable, screen smaller than desktop",
     {0, 0, 336, 310},
     kDesktop,
     std::nullopt,
     600,
     500,
     {264, 190}},
    {"1000 wide, work area ends at 900",
     {0, 0, 1000, 100},
     kDesktop,
     ScreenRect{0, 0, 900, 728},
     1024,
     768,
     {-100, 334}},
    {"wider and taller than the desktop",
     {0, 0, 1100, 800},
     kDesktop,
     ScreenRect{0, 0, 1024, 728},
     1024,
     768,
     {0, 0}},
    // The work area's left and top edges are not limits.
    {"work area starting right of the window",
     {0, 0, 100, 100},
     kDesktop,
     ScreenRect{600, 300, 1024, 768},
     1024,
     768,
     {462, 334}},
    // The desktop's edges are the reference; (100 - 103) / 2 truncates to -1, not -2.
    {"desktop offset, odd negative half",
     {0, 0, 103, 51},
     {10, 20, 110, 70},
     ScreenRect{0, 0, 1024, 768},
     1024,
     768,
     {9, 20}},
};

TEST(CenterMath, PlacesAsTheTableSays) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScreenRect area = WorkAreaOrScreen(c.workArea, c.screenWidth, c.screenHeight);
    const ScreenPoint p = CenteredPosition(c.window, c.desktop, area);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
}

} // namespace
} // namespace vellisk
