/*
 * Routes EDC and ECC calculations to one of several interchangeable implementations. The selection
 * is settled when it is first needed, under a once-flag, and afterwards each calculation only
 * loads an atomic pointer and calls through it. UseCodePath can swap that pointer later, while
 * listing the available paths never touches the selection.
 */
#include "tools/cdxa/code_paths.h"

#include "tools/cdxa/sector_codes.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace vellisk::cdxa {

namespace {

bool Always() { return true; }

const detail::CodePath kPortable{"portable", Always, detail::EdcPortable, detail::EccPortable};

// Null stands both for an unknown name and for a known one whose processor test fails, so a caller
// cannot end up with instructions this machine lacks.
const detail::CodePath* Find(std::string_view name) {
  if (name == kPortable.name) return &kPortable;
  size_t count = 0;
  const detail::CodePath* paths = detail::AcceleratedPaths(count);
  for (size_t i = 0; i < count; ++i)
    if (name == paths[i].name) return paths[i].available() ? &paths[i] : nullptr;
  return nullptr;
}

const detail::CodePath* Fastest() {
  size_t count = 0;
  const detail::CodePath* paths = detail::AcceleratedPaths(count);
  // The table is ordered best last, hence the walk backwards; indexing with i - 1 keeps the
  // unsigned counter from wrapping at zero.
  for (size_t i = count; i > 0; --i)
    if (paths[i - 1].available()) return &paths[i - 1];
  return &kPortable;
}

struct Selection {
  std::atomic<const detail::CodePath*> path{nullptr};
  std::string warning;
};

// Chosen once, on first use, from the processor and VELLISK_SECTOR_CODES.
Selection& Selected() {
  static Selection selection;
  static std::once_flag chosen;
  std::call_once(chosen, [] {
    const detail::CodePath* path = Fastest();
    // A variable that is set but empty counts as unset and gives no warning.
    if (const char* wanted = std::getenv(kCodePathVariable); wanted && *wanted) {
      if (const detail::CodePath* named = Find(wanted))
        path = named;
      else
        selection.warning = std::string(kCodePathVariable) + "=" + wanted +
                            " is not a sector code implementation this processor runs; using " +
                            path->name;
    }
    selection.path.store(path);
  });
  return selection;
}

// Relaxed order is enough, since the pointer leads only to constant tables.
const detail::CodePath& Active() { return *Selected().path.load(std::memory_order_relaxed); }

} // namespace

uint32_t ComputeEdc(const uint8_t* data, size_t size) { return Active().edc(data, size); }

void ComputeEcc(uint8_t* sector) { Active().ecc(sector); }

std::vector<std::string> AvailableCodePaths() {
  std::vector<std::string> names{kPortable.name};
  size_t count = 0;
  const detail::CodePath* paths = detail::AcceleratedPaths(count);
  for (size_t i = 0; i < count; ++i)
    if (paths[i].available()) names.push_back(paths[i].name);
  return names;
}

bool UseCodePath(std::string_view name) {
  const detail::CodePath* path = Find(name);
  if (!path) return false;
  // Selected() finishes the first-use choice before this store, so that choice cannot overwrite
  // the caller's later.
  Selected().path.store(path);
  return true;
}

const char* ActiveCodePath() { return Active().name; }

std::string CodePathWarning() { return Selected().warning; }

} // namespace vellisk::cdxa
