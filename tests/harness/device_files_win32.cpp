/*
 * Fixed Windows device names; a caller must check FullDevice() for an empty string.
 */
#include "tests/harness/device_files.h"

namespace vellisk::testing {

const char* FullDevice() { return ""; }

const char* NullDevice() { return "NUL"; }

} // namespace vellisk::testing
