/*
 * Forks a child for the work, polls from the parent until it is under way, then signals and reaps
 * it.
 */
#include "tests/harness/interrupted_run.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vellisk::testing {

InterruptedRun RunAndInterrupt(const std::function<int()>& work,
                               const std::function<bool()>& started) {
  InterruptedRun run;
  const pid_t child = ::fork();
  // Status stays 0 here, which reads as a clean exit, so callers must check `started` first.
  if (child < 0) return run;
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    ::sched_setaffinity(0, sizeof(one), &one);
    ::_exit(work());
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!run.started && std::chrono::steady_clock::now() < deadline) {
    // Asked in the parent, which sees none of the child's memory changes: it must look at
    // something shared, such as a file.
    run.started = started();
    if (!run.started) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGTERM);
  ::waitpid(child, &run.status, 0);
  return run;
}

} // namespace vellisk::testing
