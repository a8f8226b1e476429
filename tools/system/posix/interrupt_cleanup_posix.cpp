/*
 * Deletes a list of temporary paths when one of three signals arrives during the life of a
 * RemovedOnInterrupt. The constructor copies the paths into static storage before it installs the
 * handler, and the destructor restores the previous handlers before it clears the list.
 */
#include "tools/system/tool_system.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace vellisk::toolsystem {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t kMostPaths = 128;

// Copied out before the handler is installed, one name after another each with its zero: the
// handler may only unlink, remove folders and re-raise.
char gNames[size_t(1) << 16];
volatile sig_atomic_t gCount = 0;
struct sigaction gPrevious[sizeof(kSignals) / sizeof(kSignals[0])];

void RemoveAndEnd(int signal) {
  const char* name = gNames;
  for (sig_atomic_t i = 0; i < gCount; ++i) {
    // unlink fails on a folder; rmdir then removes it, provided it is empty by now.
    if (::unlink(name) != 0) ::rmdir(name);
    while (*name) ++name;
    ++name;
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

} // namespace

RemovedOnInterrupt::RemovedOnInterrupt(const std::vector<std::string>& paths) {
  gCount = 0;
  sig_atomic_t count = 0;
  size_t used = 0;
  for (const std::string& path : paths) {
    if (size_t(count) == kMostPaths || path.size() + 1 > sizeof(gNames) - used) break;
    std::memcpy(gNames + used, path.c_str(), path.size() + 1);
    used += path.size() + 1;
    ++count;
  }
  // Set once every name is in place, since the handler walks as many names as this says.
  gCount = count;
  struct sigaction action {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  // Each of the signals holds back the others, so a second one cannot break into the removal.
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
