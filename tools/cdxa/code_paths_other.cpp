// Processors without accelerated sector codes: the portable ones alone.
#include "tools/cdxa/code_paths.h"

namespace vellisk::cdxa::detail {

const CodePath* AcceleratedPaths(size_t& count) {
  count = 0;
  return nullptr;
}

} // namespace vellisk::cdxa::detail
