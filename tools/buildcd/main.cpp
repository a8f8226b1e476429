/*
 * Passes the arguments after the program name to RunBuildcd and returns its result as exit status.
 */
#include "tools/buildcd/buildcd_command.h"

#include <iostream>

int main(int argc, char** argv) {
  return vellisk::buildcd::RunBuildcd(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                      std::cerr);
}
