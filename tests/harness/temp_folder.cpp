/*
 * Gives a test its own folder by moving the process's current directory there, and reads and
 * writes files by paths relative to it, with either slash. The current directory belongs to the
 * whole process, so folders alive together must be destroyed in reverse order, as each returns to
 * the directory it found.
 */
#include "tests/harness/temp_folder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace vellisk::testing {

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The clock and random number keep processes apart, the counter folders within one process.
  path_ = fs::temp_directory_path() / ("vellisk-test-" + std::to_string(stamp) + "-" +
                                       std::to_string(random()) + "-" + std::to_string(counter++));
  fs::create_directories(path_);
  path_ = fs::canonical(path_);
  previous_ = fs::current_path();
  fs::current_path(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Leave first: Windows does not delete a folder that is a process's current directory.
  fs::current_path(previous_, ignored);
  // A test may have taken the owner's rights away, and without them the folder could not be
  // emptied.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempFolder::AppPath() const {
  std::string text = path_.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

fs::path TempFolder::Write(const std::string& relative,
                           const std::vector<unsigned char>& bytes) const {
  std::string rel = relative;
  for (char& c : rel)
    if (c == '\\') c = '/';
  const fs::path full = path_ / rel;
  fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return full;
}

fs::path TempFolder::Write(const std::string& relative, const std::string& text) const {
  return Write(relative, std::vector<unsigned char>(text.begin(), text.end()));
}

fs::path TempFolder::WriteProgram(const std::string& relative) const {
  const fs::path program = Write(relative, "#!/bin/sh\nexit 0\n"); // a program that does nothing
  fs::permissions(program, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add);
  return program;
}

std::vector<unsigned char> TempFolder::Read(const std::string& relative) const {
  std::string rel = relative;
  for (char& c : rel)
    if (c == '\\') c = '/';
  std::ifstream in(path_ / rel, std::ios::binary);
  // A missing file reads as empty, like one of length zero; Exists() tells them apart.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

bool TempFolder::Exists(const std::string& relative) const {
  std::string rel = relative;
  for (char& c : rel)
    if (c == '\\') c = '/';
  return fs::exists(path_ / rel);
}

std::vector<unsigned char> Pattern(size_t size, unsigned seed) {
  // Without i / 251 the bytes would repeat every 256: with seed 0, byte 256 is (1792 + 1) & 0xFF =
  // 1, while byte 0 is 0.
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<unsigned char>((i * 7 + i / 251 + seed) & 0xFF);
  return bytes;
}

} // namespace vellisk::testing
