/*
 * Names the system's own device nodes, whichever user runs the test.
 */
#include "tests/harness/special_files.h"

namespace vellisk::testing {

const char* FullDevice() { return "/dev/full"; }

const char* NullDevice() { return "/dev/null"; }

} // namespace vellisk::testing
