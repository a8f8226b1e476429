/*
 * Counts the set bits of the process affinity mask, giving 1 when there is no mask to count.
 */
#include "tools/system/tool_system.h"

#include <windows.h>

namespace vellisk::toolsystem {

unsigned AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  unsigned count = 0;
  // Each step clears the lowest set bit: 1011, 1010, 1000, 0 makes three.
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

} // namespace vellisk::toolsystem
