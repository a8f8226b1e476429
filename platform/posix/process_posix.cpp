#include "platform/process.h"

#include "platform/posix/exec_posix.h"
#include "platform/posix/script_runner_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vellisk::platform {

namespace {

void WaitFor(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

void OpenNull(int target, int flags) {
  const int null = open("/dev/null", flags);
  if (null < 0) return;
  dup2(null, target);
  if (null != target) close(null);
}

// The child's own part: a session of its own, no input, then the script or the program. A kept
// child writes to nothing either: its starter waits for it and reads what it has to say from the
// files it leaves (the build's disc.log), as on Windows, where a hidden console shows nothing. A
// failed exec writes its errno to `report`.
[[noreturn]] void RunChild(const std::vector<std::string>& words, bool script, bool kept,
                           int report) {
  setsid();
  OpenNull(STDIN_FILENO, O_RDONLY);
  if (kept) {
    OpenNull(STDOUT_FILENO, O_WRONLY);
    OpenNull(STDERR_FILENO, O_WRONLY);
  }
  if (script) {
    close(report); // started: the runner itself is the child
    RunScript(words[0]);
    _exit(0);
  }
  ExecWords(words, report);
}

// Forks and runs the command line in the child; `detached` puts a middle process between, which
// ends at once, so that init adopts the worker and no zombie stays. A pipe closed on exec tells
// whether the program started. The pid of the forked process, or -1.
pid_t Start(const std::string& commandLine, bool detached) {
  const auto words = SystemWords(commandLine);
  if (words.empty() || words[0].empty()) return -1;
  const bool script = NamesScript(words[0]);
  if (script && access(words[0].c_str(), R_OK) != 0) return -1;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  const pid_t forked = fork();
  if (forked < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (forked == 0) {
    close(report[0]);
    if (detached && fork() != 0) _exit(0);
    RunChild(words, script, !detached, report[1]);
  }
  close(report[1]);
  if (detached) WaitFor(forked);
  int failure = 0;
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof(failure))) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got == 0) return forked;
  if (!detached) WaitFor(forked);
  return -1;
}

} // namespace

bool StartHidden(const std::string& commandLine) { return Start(commandLine, true) > 0; }

KeptChild StartHiddenKept(const std::string& commandLine) {
  const pid_t child = Start(commandLine, false);
  return child > 0 ? KeptChild(child) : 0;
}

void WaitForChild(KeptChild child) {
  if (child > 0) WaitFor(pid_t(child));
}

} // namespace vellisk::platform
