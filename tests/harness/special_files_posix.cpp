#include "tests/harness/special_files.h"

#include <sys/stat.h>

namespace vellisk::testing {

bool MakeFifo(const std::filesystem::path& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}

const char* FullDevice() { return "/dev/full"; }

const char* NullDevice() { return "/dev/null"; }

} // namespace vellisk::testing
