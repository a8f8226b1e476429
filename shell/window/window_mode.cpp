/*
 * Runs the program with a window: loads the texts, registers the class, creates the window and
 * pumps messages until it quits. The texts come first because both later steps read the class
 * name. A failed creation returns 0 without entering the loop.
 */
#include "shell/app_main.h"

#include "resources/resource_ids.h"
#include "shell/window/main_window.h"

namespace vellisk {

namespace {

constexpr int kTextSize = 260;

HACCEL LoadAccelerators(HINSTANCE instance) {
  return LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
}

// Runs until the quit message; an error result of the fetch does not end the loop.
int RunMessageLoop(HACCEL accelerators) {
  MSG message{};
  BOOL fetched;
  while ((fetched = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (fetched == -1) continue; // no message was fetched
    // A key taken as an accelerator has already been sent as a command; dispatching it too would
    // handle it twice.
    if (TranslateAcceleratorW(message.hwnd, accelerators, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The quit message carries the code given to PostQuitMessage, which is 0 in MainWindowProc.
  return static_cast<int>(message.wParam);
}

} // namespace

WindowTexts& LoadedWindowTexts() {
  static WindowTexts texts{};
  return texts;
}

int RunWindowMode(void* instanceHandle, int showCode) {
  HINSTANCE instance = static_cast<HINSTANCE>(instanceHandle);
  WindowTexts& texts = LoadedWindowTexts();
  LoadStringW(instance, IDS_APP_TITLE, texts.Title, kTextSize);
  LoadStringW(instance, IDS_CLASS_NAME, texts.ClassName, kTextSize);
  static_assert(sizeof(texts.Title) / sizeof(wchar_t) == kTextSize, "title buffer");

  RegisterMainClass(instance);
  if (!CreateMainWindow(instance, showCode)) return 0;
  return RunMessageLoop(LoadAccelerators(instance));
}

} // namespace vellisk
