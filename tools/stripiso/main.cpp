/*
 * Hands the arguments after the program name to RunStripiso and exits with its status.
 */
#include "tools/stripiso/stripiso_command.h"

#include <iostream>

int main(int argc, char** argv) {
  return vellisk::stripiso::RunStripiso(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                        std::cerr);
}
