/*
 * Gives a fuzzer a private folder and then takes away the process's right to write elsewhere.
 * MakeScratchFolder goes first, because ConfineWrites opens each folder it permits and aborts on
 * one that cannot be opened. The path it stores in ScratchRoot is what the exit handler later
 * deletes. The remaining helpers do the work of single inputs and mostly abort on failure, so a
 * broken environment does not pass for a result.
 */
#include "fuzz/common/scratch.h"

#include <fcntl.h>
#include <signal.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Rights of later kernels than the headers of this machine know; the values are the kernel's.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace fs = std::filesystem;

namespace vellisk::fuzzing {

namespace {

// Built on first use. MakeScratchFolder fills it before registering RemoveScratch, and exit work
// runs in reverse order, so the handler still finds the path alive.
fs::path& ScratchRoot() {
  static fs::path root;
  return root;
}

void RemoveScratch() {
  std::error_code ignored;
  if (!ScratchRoot().empty()) fs::remove_all(ScratchRoot(), ignored);
}

// Every right that creates, changes or removes something, as far as the running kernel knows it.
__u64 WriteRights(long abi) {
  __u64 rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                 LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                 LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                 LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                 LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  // A kernel refuses a ruleset that names a right it does not know, so these two are added only
  // from the ABI that introduced them: with ABI 2 the set has REFER but not TRUNCATE.
  if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  return rights;
}

bool AllowBeneath(int ruleset, const fs::path& folder, __u64 rights) {
  const int fd = open(folder.c_str(), O_PATH | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return false;
  landlock_path_beneath_attr rule{};
  rule.allowed_access = rights;
  rule.parent_fd = fd;
  const long added = syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
  // The rule holds its own reference to the folder, so the descriptor is no longer needed, whether
  // or not the call succeeded.
  close(fd);
  return added == 0;
}

// The folders libFuzzer itself writes to: new corpus units, crash files and logs.
std::vector<fs::path> FuzzerFolders(int argc, char** argv) {
  std::vector<fs::path> folders{fs::current_path()};
  const std::string prefix = "-artifact_prefix=";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.compare(0, prefix.size(), prefix) == 0) {
      fs::path artifacts = arg.substr(prefix.size());
      // The prefix may end in part of a file name: "out/crash-" is no folder and gives "out",
      // while "crash-" has no parent and becomes the current folder.
      if (!fs::is_directory(artifacts)) artifacts = artifacts.parent_path();
      if (artifacts.empty()) artifacts = ".";
      folders.push_back(fs::absolute(artifacts));
    } else if (!arg.empty() && arg[0] != '-' && fs::is_directory(arg)) {
      folders.push_back(fs::absolute(arg));
    }
  }
  return folders;
}

// libFuzzer ends a run with _Exit, so the folders of earlier runs stay behind: those of processes
// that are gone are removed here.
void RemoveStaleFolders(const fs::path& base, const std::string& prefix) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(base, error)) {
    const std::string leaf = entry.path().filename().string();
    if (leaf.compare(0, prefix.size(), prefix) != 0) continue;
    // For a leaf ending in "-4711" this gives 4711. If text that is no number follows the prefix,
    // as when another fuzzer's name merely begins with this one, the result is 0 and the folder
    // stays.
    const long pid = std::strtol(leaf.c_str() + prefix.size(), nullptr, 10);
    // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM for
    // another user's process, means it is still there.
    if (pid > 0 && kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

} // namespace

fs::path MakeScratchFolder(const std::string& name) {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const std::string prefix = "vellisk-fuzz-" + name + "-";
  RemoveStaleFolders(base, prefix);
  fs::path folder = base / (prefix + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  folder = fs::canonical(folder);
  ScratchRoot() = folder;
  std::atexit(RemoveScratch);
  return folder;
}

void ConfineWrites(const std::vector<fs::path>& allowed, int argc, char** argv) {
  const long abi =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) {
    std::fprintf(stderr, "note: no Landlock in this kernel; writes are not confined\n");
    return;
  }
  const __u64 rights = WriteRights(abi);
  landlock_ruleset_attr attr{};
  // Each right handled here is denied everywhere until a rule grants it beneath a folder. Reading
  // is not among them and stays unrestricted.
  attr.handled_access_fs = rights;
  const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) {
    std::fprintf(stderr, "note: Landlock refused a ruleset (%s); writes are not confined\n",
                 std::strerror(errno));
    return;
  }
  std::vector<fs::path> folders = FuzzerFolders(argc, argv);
  folders.insert(folders.end(), allowed.begin(), allowed.end());
  for (const fs::path& folder : folders) {
    if (!AllowBeneath(ruleset, folder, rights)) {
      std::fprintf(stderr, "cannot allow writes beneath %s\n", folder.c_str());
      std::abort();
    }
  }
  // Without privileges, the kernel accepts the restriction only after no_new_privs is set. It
  // binds the calling thread and whatever that starts later, and cannot be lifted.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) {
    std::fprintf(stderr, "cannot confine writes: %s\n", std::strerror(errno));
    std::abort();
  }
  close(ruleset);
}

void EmptyFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
}

// Keeps a descriptor instead of a path, so the way back does not depend on the old folder's name.
CurrentFolder::CurrentFolder(const fs::path& folder)
    : previous_(open(".", O_PATH | O_CLOEXEC | O_DIRECTORY)) {
  if (previous_ < 0 || chdir(folder.c_str()) != 0) std::abort();
}

CurrentFolder::~CurrentFolder() {
  if (fchdir(previous_) != 0) std::abort();
  close(previous_);
}

void SilenceStandardOutput() {
  // Opens /dev/null for writing, which ConfineWrites denies unless a permitted folder contains it,
  // so this call belongs before it.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

void WriteWholeFile(const fs::path& path, const void* bytes, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(bytes, 1, size, file) != size) std::abort();
  // Buffered bytes may reach the file only on closing, so a full disk can first show here.
  if (std::fclose(file) != 0) std::abort();
}

// A file that cannot be opened gives the same empty result as an empty one; callers who care must
// test for existence themselves.
std::vector<unsigned char> ReadWholeFile(const fs::path& path) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  unsigned char block[65536];
  for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
    bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

std::string AppPath(const fs::path& path) {
  std::string text = path.string();
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

} // namespace vellisk::fuzzing
