// Temporary files that an interrupted build removes: on posix a SIGTERM, SIGINT or SIGHUP takes
// them away before the program ends by that signal (interrupt_cleanup_posix.cpp). Windows ends a
// program from outside without running any of its code, so there nothing is registered
// (interrupt_cleanup_win32.cpp); a left temporary never has the name of a result.
#pragma once
#include <string>
#include <vector>

namespace vellisk::buildcd {

class RemovedOnInterrupt {
public:
  explicit RemovedOnInterrupt(const std::vector<std::string>& paths); // at most three
  ~RemovedOnInterrupt();
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;
};

} // namespace vellisk::buildcd
