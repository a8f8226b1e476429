// What stripiso asks of the system, one file per system (system_files_posix.cpp, _win32.cpp): the
// copy of disc.img's sectors into disc.bin by the fastest means there is (on Linux the file system
// shares the blocks or the kernel copies them, with no pass through this process; on Windows
// large blocks), what a path names, and the replacement of a file by its finished temporary.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace vellisk::stripiso {

enum class CopyResult {
  Done,
  CannotOpenSource,
  SourceEndsEarly,
  CannotCreateTarget,
  CannotWriteTarget, // a full disk, a file size limit, a failed close
  NoRoomForTarget,   // found before the copy began: the disk cannot take `size` more bytes
};

// Copies `size` bytes of `source` from `offset` on into `target` (system paths), which is
// created or emptied, its room on the disk claimed first where the system can; `progress` hears of the bytes copied so far, often. The target is closed
// before this returns, and left for the caller to remove when the result is not Done.
CopyResult CopyFileBytes(const std::string& source, uint64_t offset, uint64_t size,
                         const std::string& target,
                         const std::function<void(uint64_t done)>& progress);

enum class PathKind { Missing, File, Folder, Other };
struct PathFacts {
  PathKind kind = PathKind::Missing;
  uint64_t size = 0;
};
PathFacts LookAt(const std::string& path); // a system path; links are followed

// Puts `temporary` in the place of `target` (both system paths, one folder) in one step.
bool ReplaceWith(const std::string& temporary, const std::string& target);

} // namespace vellisk::stripiso
