// A folder tree of files that the program under test may patch only inside given byte ranges. After
// every input the fuzzer checks that no file or folder appeared or vanished, that every file kept
// its size and every byte outside the ranges.
#pragma once
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vellisk::fuzzing {

class FixtureTree {
public:
  using Range = std::pair<size_t, size_t>; // first byte, end

  // Takes the snapshot. Ranges may overlap. Files named in `unchecked` (relative to the root, with slashes) are left
  // to the fuzzer: never compared.
  FixtureTree(std::filesystem::path root, std::vector<Range> patchable,
              std::set<std::string> unchecked);

  // Aborts with a description on the first difference that is not allowed since the last check;
  // `alsoPatchable` are ranges this one input may patch besides the fixed ones.
  void Check(const std::vector<Range>& alsoPatchable = {});

private:
  struct Stamp {
    unsigned long inode = 0;
    long long size = -1;
    std::timespec modified{};
  };
  struct Snapshot {
    std::vector<unsigned char> bytes;
    Stamp stamp;
  };

  static Stamp StampOf(const std::filesystem::path& path);
  static bool Same(const Stamp& a, const Stamp& b);
  void CheckFile(const std::string& relative, Snapshot& snapshot,
                 const std::vector<Range>& patchable);

  std::filesystem::path root_;
  std::vector<Range> patchable_;
  std::set<std::string> unchecked_;
  std::set<std::string> folders_;
  std::map<std::string, Snapshot> files_;
};

} // namespace vellisk::fuzzing
