/*
 * Registers the window class that ties MainWindowProc to the loaded class name. LoadedWindowTexts
 * must be filled beforehand, since CreateMainWindow looks the class up by that same text.
 */
#include "shell/window/main_window.h"

#include "resources/resource_ids.h"

namespace vellisk {

void RegisterMainClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  // There is no icon 107: the system's default large icon shows.
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_LARGE));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour given in place of a brush must be its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = MAKEINTRESOURCEW(IDR_CLASS_MENU);
  windowClass.lpszClassName = LoadedWindowTexts().ClassName;
  windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SMALL));
  RegisterClassExW(&windowClass);
}

} // namespace vellisk
