// Faults that the end-to-end tests make for the program they run: a file-size limit that stands
// for a full disk, a file that not even its owner may change, and a watch that acts at the moment
// another process opens or reads a file. Where a fault cannot be made in this build, Missing()
// says why, for the test to skip with that reason.
#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace vellisk::testing {

// While it lives, the programs that this process starts may write files of up to `bytes` bytes;
// a write beyond fails as it does on a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  static std::string Missing();

private:
  long long previous_ = -1;
};

// Makes a file that no writer may open while it lives, whatever user the test runs as (an
// administrator included); empty Missing() when that worked.
class ReadOnlyFile {
public:
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  const std::string& Missing() const { return missing_; }

private:
  std::filesystem::path path_;
  std::string missing_;
  bool locked_ = false;  // posix: made immutable
  void* held_ = nullptr; // Win32: a handle that shares the file for reading only
};

// Holds every open (or read) of a file or folder by another process until `action` has run for
// the `nth` of them (counted from 1); that one goes on when the action returns true and fails
// when it returns false, all others go on.
class AccessWatch {
public:
  enum class Event { Open, Read };
  AccessWatch(const std::filesystem::path& path, Event event, int nth,
              std::function<bool()> action);
  ~AccessWatch();
  AccessWatch(const AccessWatch&) = delete;
  AccessWatch& operator=(const AccessWatch&) = delete;
  int Seen() const { return seen_; }
  bool Acted() const { return acted_; }
  static std::string Missing();

private:
  void Serve();

  int events_ = -1;
  int stop_[2] = {-1, -1};
  int nth_;
  std::function<bool()> action_;
  std::atomic<int> seen_{0};
  std::atomic<bool> acted_{false};
  std::thread server_;
};

// Makes a FIFO at `path`; empty when made, else why it cannot be.
std::string MakeFifo(const std::filesystem::path& path);

// Starts a program as a user that the system knows no name for (no passwd entry): the launcher
// with these arguments goes in front of the program's own command line.
struct NamelessUser {
  static std::string Missing();
  static std::filesystem::path Launcher();
  static std::string Arguments();
};

} // namespace vellisk::testing
