/*
 * Hands the arguments after the program's own name to RunRipcd and returns its status.
 */
#include "tools/ripcd/ripcd_command.h"
#include "tools/system/tool_system.h"

#include <iostream>

int main(int argc, char** argv) {
  return vellisk::ripcd::RunRipcd(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                  std::cerr, vellisk::toolsystem::OwnProgramPath());
}
