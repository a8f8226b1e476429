#include "tests/e2e/fault_tools.h"

#include <windows.h>

#include <cstdio>

namespace fs = std::filesystem;

namespace vellisk::testing {

FileSizeLimit::FileSizeLimit(long long) {}
FileSizeLimit::~FileSizeLimit() {}

std::string FileSizeLimit::Missing() {
  return "Windows has no file-size limit for a process, and a full volume needs a device of its own";
}

// The read-only attribute, and a handle of this process that shares the file for reading only,
// as a program that has it open does. Wine run as root lets root write a file whatever its
// attribute; the handle stops every writer there as well.
ReadOnlyFile::ReadOnlyFile(const fs::path& path) : path_(path) {
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  HANDLE held = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  held_ = held == INVALID_HANDLE_VALUE ? nullptr : held;
  if (std::FILE* file = _wfopen(path_.c_str(), L"r+b")) {
    std::fclose(file);
    missing_ = "the file can still be opened for writing here";
  }
}

ReadOnlyFile::~ReadOnlyFile() {
  if (held_) CloseHandle(static_cast<HANDLE>(held_));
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

std::string MakeFifo(const fs::path&) { return "Windows has no FIFO that a path of a disk names"; }

std::string NamelessUser::Missing() {
  return "every Windows user has a name; a failing query cannot be made from outside";
}
fs::path NamelessUser::Launcher() { return {}; }
std::string NamelessUser::Arguments() { return {}; }

} // namespace vellisk::testing
