#include "tests/e2e/fault_tools.h"

namespace fs = std::filesystem;

namespace vellisk::testing {

FileSizeLimit::FileSizeLimit(long long) {}
FileSizeLimit::~FileSizeLimit() {}

std::string FileSizeLimit::Missing() {
  return "Windows has no file-size limit for a process, and a full volume needs a device of its own";
}

// The read-only attribute, which the system keeps for every user.
ReadOnlyFile::ReadOnlyFile(const fs::path& path) : path_(path) {
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

ReadOnlyFile::~ReadOnlyFile() {
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add, ignored);
}

std::string AccessWatch::Missing() {
  return "nothing here can hold another process between two opens of a file (that takes Linux's "
         "fanotify)";
}

AccessWatch::AccessWatch(const fs::path&, Event, int nth, std::function<bool()> action)
    : nth_(nth), action_(std::move(action)) {}
AccessWatch::~AccessWatch() {}
void AccessWatch::Serve() {}

} // namespace vellisk::testing
