/*
 * Counts the set bits of the process's affinity mask, clearing the lowest each pass; a failed or
 * empty query gives 1.
 */
#include "tools/cdxa/processor_count.h"

#include <windows.h>

namespace vellisk::cdxa {

unsigned AvailableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  unsigned count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

} // namespace vellisk::cdxa
