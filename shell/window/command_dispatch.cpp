#include "shell/window/main_window.h"

#include "builder/build_driver.h"
#include "layout/file_list.h"
#include "resources/resource_ids.h"
#include "shell/records.h"
#include "shell/window/window_utils.h"
#include "support/launch.h"

#include <string>

namespace vellisk {

namespace {

// Open-dialog filters: description and pattern, double-zero terminated.
constexpr char kFileListFilter[] = "File List (*.TXT)\0*.TXT\0";
constexpr char kStreamFilter[] = "File List (*.XA;*.XAS;*.STR;*.DAT)\0*.XA;*.XAS;*.STR;*.DAT\0";

void OpenWindowSizeDialog() {
  DialogBoxParamA(static_cast<HINSTANCE>(gMainWindowState->Instance),
                  MAKEINTRESOURCEA(IDD_WINDOW_SIZE), nullptr, WindowSizeProc, 0);
}

// A cancelled dialog gives an empty path, which is passed on: the called step reports it.
void BuildFromFileList() {
  const std::string fileList = AskOpenFile("TXT", kFileListFilter);
  UpdateEXE(fileList.c_str(), *gLayoutSession);
  BuildCD(*gLayoutSession);
}

void ExtractStream() {
  const std::string input = AskOpenFile("XA", kStreamFilter);
  const std::string output = AskSaveFile();
  StripXA(input.c_str(), output.c_str());
}

} // namespace

bool RunCommand(HWND window, int id) {
  switch (id) {
  case IDM_EXIT: DestroyWindow(window); return true;
  case IDM_RESIZE: OpenWindowSizeDialog(); return true;
  case IDM_CENTER: Center(static_cast<HWND>(gMainWindowState->MainWindow)); return true;
  case IDM_BUILD: BuildFromFileList(); return true;
  case IDM_XA_EXTRACT: ExtractStream(); return true;
  case IDM_BUILD_CD: BuildCD(*gLayoutSession); return true;
  default: // IDM_STATUS_BAR and IDM_ABOUT among them
    return false;
  }
}

} // namespace vellisk
