/*
 * Unlinks registered files when a termination signal arrives, then lets that signal end the
 * process. The constructor copies the paths into static storage and installs the handler; the
 * destructor puts the earlier handlers back. Both work on one process-wide set of paths.
 */
#include "tools/system/tool_system.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace vellisk::toolsystem {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kMostPaths = 3;

// Copied out before the handler is installed: the handler may only unlink and re-raise.
char gPaths[kMostPaths][4096];
volatile sig_atomic_t gCount = 0;
struct sigaction gPrevious[sizeof(kSignals) / sizeof(kSignals[0])];

// The action's mask blocks this signal while the handler runs, so the raised one stays pending and
// ends the process on return.
void RemoveAndEnd(int signal) {
  for (sig_atomic_t i = 0; i < gCount; ++i) ::unlink(gPaths[i]);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

} // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::vector<std::string>& paths) {
  // Zero keeps a handler that is already installed from unlinking paths while they are being
  // overwritten.
  gCount = 0;
  sig_atomic_t count = 0;
  for (const std::string& path : paths) {
    if (size_t(count) == kMostPaths || path.size() >= sizeof(gPaths[0])) continue;
    std::memcpy(gPaths[count], path.c_str(), path.size() + 1);
    ++count;
  }
  gCount = count;
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
    sigaction(kSignals[i], &action, &gPrevious[i]);
}

RemovedOnInterrupt::~RemovedOnInterrupt() {
  for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i)
    sigaction(kSignals[i], &gPrevious[i], nullptr);
  gCount = 0;
}

} // namespace vellisk::toolsystem
