// A piece of work ended by SIGTERM while it runs (posix), for tests of what a signal leaves.
#pragma once
#include <functional>

namespace vellisk::testing {

struct InterruptedRun {
  bool started = false; // `started` held before the signal was sent
  int status = 0;       // as waitpid gives it
};

// Runs `work` in a child process pinned to one core (so that it lasts long enough to be caught),
// waits up to a minute for `started` to hold (asked every 200 microseconds), then sends the child
// SIGTERM and waits for it to end.
InterruptedRun RunAndInterrupt(const std::function<int()>& work,
                               const std::function<bool()>& started);

} // namespace vellisk::testing
