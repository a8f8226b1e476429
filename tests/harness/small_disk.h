// A disk of a few hundred KiB for tests of what a program does when the disk has no room.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vellisk::testing {

// Runs `work` in a child process whose `folder` is a disk of `kib` KiB of its own, its current
// directory there; returns what `work` returned, or nothing where this system lets no test make
// such a disk (then the test skips). On Linux the disk is a tmpfs in a mount namespace of the
// child's own, seen by nobody else and gone with the child; `folder` is left empty.
std::optional<std::string> OnSmallDisk(const std::filesystem::path& folder, unsigned kib,
                                       const std::function<std::string()>& work);

} // namespace vellisk::testing
