// The Win32 entry point: the command line after the program name goes to AppMain.
#include "shell/app_main.h"
#include "shell/command_line.h"

#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCode) {
  // Standard output carries only the word splitter's trace. Inherited as a character device (a
  // shell's terminal under Wine, a redirection to NUL), msvcrt writes it one character a system
  // call, each one a call to the server under Wine: a file list of a thousand lines took a second
  // more than reading its files. Buffered, it goes out in large writes and at the end.
  std::setvbuf(stdout, nullptr, _IOFBF, 64 << 10);
  vellisk::AppStart start;
  start.instance = instance;
  start.commandLine = vellisk::CommandTail(GetCommandLineA());
  start.showCode = showCode;
  return vellisk::AppMain(start);
}
