#include "tests/harness/small_disk.h"

namespace vellisk::testing {

// A disk of its own would need a volume made by an administrator: these tests skip.
std::optional<std::string> OnSmallDisk(const std::filesystem::path&, unsigned,
                                       const std::function<std::string()>&) {
  return std::nullopt;
}

} // namespace vellisk::testing
