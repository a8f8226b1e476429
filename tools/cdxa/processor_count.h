// How many processors this process may run on (its affinity, not the machine's total), so that
// a build pinned to one core does not start a crowd of threads.
#pragma once

namespace vellisk::cdxa {

unsigned AvailableProcessors(); // at least 1

} // namespace vellisk::cdxa
