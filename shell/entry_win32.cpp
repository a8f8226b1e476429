// The Win32 entry point: the command line after the program name goes to AppMain.
#include "shell/app_main.h"
#include "shell/command_line.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCode) {
  vellisk::AppStart start;
  start.instance = instance;
  start.commandLine = vellisk::CommandTail(GetCommandLineA());
  start.showCode = showCode;
  return vellisk::AppMain(start);
}
