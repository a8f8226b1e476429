/*
 * Creates the two-part status bar and sets its texts. StatusBar records the new handle in
 * MainWindowState, and ShowStatus sends to whichever handle stands there.
 */
#include "shell/window/window_utils.h"

#include "shell/records.h"

#include <commctrl.h>

namespace vellisk {

int SetStatusText(HWND statusBar, const char* part0, const char* part1) {
  SendMessageA(statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(part0));
  SendMessageA(statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(part1));
  Sleep(0);
  return 0;
}

void ShowStatus(const StatusTexts& texts) {
  SetStatusText(static_cast<HWND>(gMainWindowState->StatusWindow), texts.part0, texts.part1);
}

HWND StatusBar() {
  MainWindowState& state = *gMainWindowState;
  // Size and place 0: the control lays itself along the bottom of its parent at its own height.
  HWND bar = CreateWindowExA(WS_EX_ACCEPTFILES, STATUSCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE, 0,
                             0, 0, 0, static_cast<HWND>(state.MainWindow), nullptr,
                             static_cast<HINSTANCE>(state.Instance), nullptr);
  // Stored before the check, so a failed creation leaves null here and not the handle of an
  // earlier bar.
  state.StatusWindow = bar;
  if (!bar) return nullptr;
  int edges[] = {kStatusPartEdges[0], kStatusPartEdges[1]};
  // Part 1 exists only after this message, so the texts must follow it. Part 0 ends at pixel 260
  // and part 1 takes the rest.
  SendMessageA(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(""));
  SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(""));
  SetStatusText(bar, kIdleTexts.part0, kIdleTexts.part1);
  return bar;
}

} // namespace vellisk
