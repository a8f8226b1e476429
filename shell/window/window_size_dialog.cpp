#include "shell/window/main_window.h"

#include "resources/resource_ids.h"
#include "shell/records.h"
#include "shell/window/window_utils.h"

namespace vellisk {

namespace {

// GetDlgItemInt unsigned: an empty, negative or non-numeric entry reads as 0.
int32_t ReadBox(HWND dialog, int id) {
  return static_cast<int32_t>(GetDlgItemInt(dialog, id, nullptr, FALSE));
}

void ApplySize(HWND dialog) {
  MainWindowState& state = *gMainWindowState;
  state.ClientWidth = ReadBox(dialog, IDC_SIZE_WIDTH);
  state.ClientHeight = ReadBox(dialog, IDC_SIZE_HEIGHT);
  HWND window = static_cast<HWND>(state.MainWindow);
  Resize(window, state.ClientWidth, state.ClientHeight);
  Center(window);
}

} // namespace

INT_PTR CALLBACK WindowSizeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
  case WM_INITDIALOG: ShowWindow(dialog, SW_SHOW); return TRUE;
  case WM_COMMAND:
    // Set (also Enter) applies the size and keeps the dialog open for further tries; every other
    // id, Escape's among them, does nothing, so only the close button ends the dialog.
    if (LOWORD(wParam) == IDC_SIZE_SET) ApplySize(dialog);
    return TRUE;
  case WM_CLOSE: EndDialog(dialog, 1); return TRUE;
  default: return FALSE;
  }
}

} // namespace vellisk
