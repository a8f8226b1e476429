// The program's start: common controls, records and surveys, then batch or window mode.
#pragma once
#include <string>

namespace vellisk {

struct AppStart {
  void* instance = nullptr;
  std::string commandLine; // the text after the program name (CommandTail)
  int showCode = 0;
};

// Returns the exit code: batch mode's result (1 when a step failed), else 0.
int AppMain(const AppStart& start);

// Window mode: registers the class, creates the main window and runs the message loop.
int RunWindowMode(void* instance, int showCode);

} // namespace vellisk
