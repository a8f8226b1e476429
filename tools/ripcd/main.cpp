#include "tools/ripcd/ripcd_command.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // A program may be started without even its own name (argc 0): the system's record alone.
  const std::string invokedAs = argc > 0 ? argv[0] : "";
  return vellisk::ripcd::RunRipcd(
      std::vector<std::string>(argv + std::min(argc, 1), argv + argc), std::cout, std::cerr,
      vellisk::toolsystem::OwnProgramPath(invokedAs));
}
