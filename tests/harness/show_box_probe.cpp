// A program that shows one box through the product's own message routine and ends; the box
// watcher's own test runs it.
#include "support/messages.h"

int main(int argc, char** argv) {
  const char* step = argc > 1 ? argv[1] : "GetSize()";
  vellisk::ShowAppMessage(vellisk::kFailFormat, step);
  return 0;
}
