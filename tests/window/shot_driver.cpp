// Holds the real program on screen for a screenshot: starts it as the window tests do, waits
// until it is idle, creates READY_FILE, waits for DONE_FILE, then ends it through its Exit
// command. Usage: shot_driver READY_FILE DONE_FILE. Exit status 0 when the program ended with 0.
#include "resources/resource_ids.h"
#include "tests/window/window_session.h"

#include <cstdio>

int main(int argc, char** argv) {
  using namespace vellisk::windowtest;
  if (argc != 3) {
    std::fprintf(stderr, "usage: shot_driver READY_FILE DONE_FILE\n");
    return 2;
  }
  WindowSession session;
  if (!session.main() || !session.WaitForStatus("0.0.0.2", "READY")) {
    std::fprintf(stderr, "shot_driver: the window did not come up idle\n");
    return 1;
  }
  SetForegroundWindow(session.main());
  Sleep(500); // let the frame and the bar paint
  if (std::FILE* ready = std::fopen(argv[1], "wb")) std::fclose(ready);
  WaitFor([&] { return GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES; }, 60000);
  session.Command(IDM_EXIT);
  return session.WaitForExit() == 0 ? 0 : 1;
}
