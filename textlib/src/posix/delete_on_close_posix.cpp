/*
 * Keeps a mutex-guarded map from descriptors to shared paths, where the use count of a path tells
 * how many descriptors still hold its file. Adding starts a new count and sharing puts the copy on
 * the same one. Releasing drops an entry and unlinks the path with the last of them.
 */
#include "delete_on_close_posix.h"

#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace textlib {

namespace {

// One shared path per opened file; the descriptors on that file hold it.
struct Registry {
  std::mutex lock;
  std::map<int, std::shared_ptr<const std::string>> paths;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

} // namespace

void DeleteOnCloseAdd(int descriptor, const std::string& path) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.paths[descriptor] = std::make_shared<const std::string>(path);
}

void DeleteOnCloseShare(int descriptor, int copy) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const auto found = registry.paths.find(descriptor);
  if (found != registry.paths.end()) registry.paths[copy] = found->second;
}

void DeleteOnCloseRelease(int descriptor) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  const auto found = registry.paths.find(descriptor);
  if (found == registry.paths.end()) return;
  const std::shared_ptr<const std::string> path = found->second;
  registry.paths.erase(found);
  // The map entry is gone by now, so a count of 1 means that only this local pointer is left. The
  // lock keeps a concurrent share from raising the count in between.
  if (path.use_count() == 1) unlink(path->c_str());
}

} // namespace textlib
