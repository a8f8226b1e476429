#include "platform/process.h"

#include "platform/posix/exec_posix.h"
#include "platform/posix/script_runner_posix.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vellisk::platform {

// The child is detached by a double fork: the middle process ends at once and is reaped here, the
// worker is adopted by init, so no zombie stays. A pipe closed on exec tells whether it started.
bool StartHidden(const std::string& commandLine) {
  const auto words = SystemWords(commandLine);
  if (words.empty() || words[0].empty()) return false;
  const bool script = NamesScript(words[0]);
  if (script && access(words[0].c_str(), R_OK) != 0) return false;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  std::fflush(nullptr);
  const pid_t middle = fork();
  if (middle < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (middle == 0) {
    close(report[0]);
    if (fork() != 0) _exit(0);
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      if (null != STDIN_FILENO) close(null);
    }
    if (script) {
      close(report[1]); // started: the runner itself is the child
      RunScript(words[0]);
      _exit(0);
    }
    ExecWords(words, report[1]);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof(failure))) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return got == 0;
}

} // namespace vellisk::platform
