/*
 * Offers neither a FIFO nor a full device, so tests must check for both.
 */
#include "tests/harness/special_files.h"

namespace vellisk::testing {

bool MakeFifo(const std::filesystem::path&) {
  return false;
}

const char* FullDevice() { return ""; }

const char* NullDevice() { return "NUL"; }

} // namespace vellisk::testing
