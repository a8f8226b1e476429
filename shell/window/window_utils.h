// Placing and sizing the main window, its status bar and its drawing context.
#pragma once
#include "version.h"

#include <windows.h>

#include <cstdint>

namespace vellisk {

// The program counts the status bar as this many pixels below the drawing area.
inline constexpr int32_t kStatusBarHeight = 20;
// Right edges of the two status-bar parts; -1 reaches the window's right edge.
inline constexpr int kStatusPartEdges[] = {260, -1};

// Status-bar texts of part 0 and part 1.
struct StatusTexts {
  const char* part0;
  const char* part1;
};
inline constexpr StatusTexts kIdleTexts{VELLISK_VERSION_TEXT, "READY"};
inline constexpr StatusTexts kCommandTexts{"WM_COMMAND", "WAIT"};
inline constexpr StatusTexts kDropTexts{"WM_DROPFILES", "WAIT"};

// Moves the window to the centre of the desktop, clamped to the work area; 0 when moved, 1 when
// the move failed (no message).
int Center(HWND window);

// The whole window's drawing context, which the caller releases; none after a message.
HDC RetDC(HWND window);

// Checks that the main window has a drawing context and paints it once. Always 0.
int UpdateDC();

// Gives the main window a drawing area of width x height (plus the status bar) and rebuilds the
// status bar; 0 on success, 1 after a failure message.
int Resize(HWND window, int32_t width, int32_t height);

// Builds a new status bar on the main window, stored in StatusWindow; none when it failed.
HWND StatusBar();

// Sets part 0, then part 1, and yields the processor once. Returns 0.
int SetStatusText(HWND statusBar, const char* part0, const char* part1);

// SetStatusText on the most recently built status bar (none after a failed Resize).
void ShowStatus(const StatusTexts& texts);

} // namespace vellisk
