/*
 * Counts the processors in the calling thread's affinity mask, or the machine's when the mask
 * cannot be read.
 */
#include "tools/system/tool_system.h"

#include <sched.h>

#include <thread>

namespace vellisk::toolsystem {

unsigned AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return unsigned(count);
  }
  // This may return 0 when the number is unknown, hence the floor of 1.
  const unsigned total = std::thread::hardware_concurrency();
  return total > 0 ? total : 1;
}

} // namespace vellisk::toolsystem
