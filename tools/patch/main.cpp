/*
 * Passes the arguments after the program's name to RunPatchcd and returns its result.
 */
#include "tools/patch/patchcd_command.h"

#include <iostream>

int main(int argc, char** argv) {
  return vellisk::patch::RunPatchcd(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                    std::cerr);
}
