#include "tests/harness/device_files.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vellisk::testing {

namespace {

// Run as root, a program that wrongly takes a device for its output may replace or remove it, and
// /dev/null or /dev/full gone would break every later program on the machine. So root gets nodes
// of the same devices in a folder of its own, which a fault can only spoil there.
class DeviceNodes {
public:
  DeviceNodes() {
    if (geteuid() != 0) return;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error) /
                                         ("vellisk-devices-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder, error);
    if (error) return;
    folder_ = folder.string();
    null_ = Make("null", 3);
    full_ = Make("full", 7);
  }
  ~DeviceNodes() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const char* Null() const { return null_.empty() ? "/dev/null" : null_.c_str(); }
  const char* Full() const { return full_.empty() ? "/dev/full" : full_.c_str(); }

private:
  // The memory devices' major number is 1: minor 3 is the null device, 7 the full one.
  std::string Make(const char* name, unsigned minor) const {
    const std::string path = folder_ + "/" + name;
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return {};
    return path;
  }

  std::string folder_, null_, full_;
};

const DeviceNodes& Nodes() {
  static const DeviceNodes nodes;
  return nodes;
}

} // namespace

const char* FullDevice() { return Nodes().Full(); }

const char* NullDevice() { return Nodes().Null(); }

} // namespace vellisk::testing
