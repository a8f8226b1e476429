/*
 * Skips the program name and returns RunSectrim()'s status as the exit code.
 */
#include "stripper/sectrim.h"

int main(int argc, char** argv) {
  return vellisk::RunSectrim(argc - 1, argv + 1, stdin, stdout, stderr);
}
