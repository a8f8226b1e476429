/*
 * Holds a folder tree in memory as bytes plus a stamp for each file, and compares the disk with it
 * on request. Check looks for new names first, then passes the remembered files to CheckFile, and
 * ends with lost folders. CheckFile rereads a file when its stamp moved and then replaces the
 * snapshot, so differences count from the previous check.
 */
#include "fuzz/common/fixture_tree.h"

#include "fuzz/common/scratch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace vellisk::fuzzing {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& relative) {
  std::fprintf(stderr, "fixture tree: %s: %s\n", what.c_str(), relative.c_str());
  std::abort();
}

} // namespace

FixtureTree::FixtureTree(fs::path root, std::vector<Range> patchable,
                         std::set<std::string> unchecked)
    : root_(std::move(root)), patchable_(std::move(patchable)), unchecked_(std::move(unchecked)) {
  std::sort(patchable_.begin(), patchable_.end());
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    const std::string relative = fs::relative(entry.path(), root_).generic_string();
    if (unchecked_.count(relative)) continue;
    if (entry.is_directory()) {
      folders_.insert(relative);
    } else {
      files_[relative] = Snapshot{ReadWholeFile(entry.path()), StampOf(entry.path())};
    }
  }
}

FixtureTree::Stamp FixtureTree::StampOf(const fs::path& path) {
  struct stat facts;
  Stamp stamp;
  // lstat stamps a link as itself. A failed call leaves size at -1, which no file on disk has, so
  // a vanished file cannot match the stamp of a real one.
  if (lstat(path.c_str(), &facts) != 0) return stamp;
  stamp.inode = facts.st_ino;
  stamp.size = facts.st_size;
  stamp.modified = facts.st_mtim;
  return stamp;
}

bool FixtureTree::Same(const Stamp& a, const Stamp& b) {
  return a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec;
}

void FixtureTree::CheckFile(const std::string& relative, Snapshot& snapshot,
                            const std::vector<Range>& patchable) {
  const fs::path path = root_ / relative;
  if (Same(StampOf(path), snapshot.stamp)) return;
  const std::vector<unsigned char> now = ReadWholeFile(path);
  // An unopenable file reads as empty, so the kind is tested before the size; otherwise a vanished
  // file would be reported as resized.
  if (!fs::is_regular_file(path)) Fail("a file vanished or changed its kind", relative);
  if (now.size() != snapshot.bytes.size()) Fail("a file changed its size", relative);
  // Compared stretch by stretch between the tables, with memcmp: raw pointers and no inline
  // templates, so the check costs little and adds no coverage of its own.
  const unsigned char* was = snapshot.bytes.data();
  const unsigned char* is = now.data();
  size_t from = 0;
  // Needs the ranges sorted by first byte. With 100 bytes and tables 10-20 and 15-30, bytes 0-9
  // are compared and from becomes 20; the second table starts behind that, so nothing is compared
  // and from becomes 30, leaving 30-99 for the last memcmp.
  for (const Range& table : patchable) {
    const size_t to = std::min(table.first, now.size());
    if (from < to && std::memcmp(was + from, is + from, to - from) != 0)
      Fail("a byte outside every file table changed between offsets " + std::to_string(from) +
               " and " + std::to_string(to),
           relative);
    // min clips a table that runs past the end of the file; max stops one nested in an earlier
    // table from moving from backwards.
    from = std::max(from, std::min(table.second, now.size()));
  }
  if (from < now.size() && std::memcmp(was + from, is + from, now.size() - from) != 0)
    Fail("a byte after every file table changed", relative);
  // The next input starts from what this one left, inside tables of its own too.
  snapshot.bytes = now;
  snapshot.stamp = StampOf(path);
}

void FixtureTree::Check(const std::vector<Range>& alsoPatchable) {
  std::vector<Range> patchable = patchable_;
  patchable.insert(patchable.end(), alsoPatchable.begin(), alsoPatchable.end());
  std::sort(patchable.begin(), patchable.end());
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    const std::string relative = fs::relative(entry.path(), root_).generic_string();
    if (unchecked_.count(relative)) continue;
    if (entry.is_directory() ? !folders_.count(relative) : !files_.count(relative))
      Fail("something appeared", relative);
  }
  for (auto& [relative, snapshot] : files_) CheckFile(relative, snapshot, patchable);
  for (const std::string& folder : folders_)
    if (!fs::is_directory(root_ / folder)) Fail("a folder vanished", folder);
}

} // namespace vellisk::fuzzing
