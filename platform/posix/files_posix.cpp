#include "platform/files.h"

#include "platform/posix/path_form_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vellisk::platform {

namespace {

// The open(2) flags of a stdio mode, as fopen takes them.
int OpenFlags(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
  case 'r': return plus ? O_RDWR : O_RDONLY;
  case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
  case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
  default: return -1;
  }
}

int DescriptorOf(std::FILE* stream) { return fileno(stream); }

} // namespace

std::string MessagePath(const std::string& path) { return SystemPath(path); }

// fopen() would open a folder here for reading, where the Win32 run-time refuses it, and would
// wait on a FIFO until a writer came (or read a device without end). The open does not block and
// the type is checked on the open descriptor, so what is checked is what is read; only then does
// the descriptor become blocking and a stream.
std::FILE* OpenStream(const std::string& path, const char* mode) {
  const int flags = OpenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = open(SystemPath(path).c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat facts {};
  if (fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    const int why = S_ISDIR(facts.st_mode) ? EISDIR : ENODEV;
    close(fd);
    errno = why;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, mode);
  if (!file) close(fd);
  return file;
}

std::optional<int64_t> StreamSize(std::FILE* stream) {
  struct stat facts;
  if (fstat(DescriptorOf(stream), &facts) != 0) return std::nullopt;
  return int64_t(facts.st_size);
}

void MoveReadStream(std::FILE* stream, long offset) {
  // A stream at its end seeks all the same: the seek clears the end mark for data added since.
  if (std::feof(stream) || std::ftell(stream) != offset) std::fseek(stream, offset, SEEK_SET);
}

// Linux follows at most 40 links in one path; a longer chain is a loop.
std::string FinalTarget(const std::string& path) {
  std::string current = SystemPath(path);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat facts;
    if (lstat(current.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode)) break;
    std::string target(size_t(facts.st_size > 0 ? facts.st_size : 255) + 1, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || size_t(length) >= target.size()) break;
    target.resize(size_t(length));
    if (target.empty()) break;
    if (target[0] != '/') {
      const size_t slash = current.rfind('/');
      target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
    }
    current = target;
  }
  return ApplicationPath(current);
}

bool SomethingAt(const std::string& path) {
  struct stat facts;
  return lstat(SystemPath(path).c_str(), &facts) == 0;
}

// A new inode has one link and no extended attributes (access lists, capabilities and security
// labels live there); the owner can be given to it only by the administrator or when it is ours.
bool TakeOverIdentity(std::FILE* existing, std::FILE* replacement) {
  struct stat old;
  struct stat made;
  if (fstat(DescriptorOf(existing), &old) != 0 || fstat(DescriptorOf(replacement), &made) != 0)
    return false;
  if (old.st_nlink > 1) return false;
  const ssize_t attributes = flistxattr(DescriptorOf(existing), nullptr, 0);
  if (attributes != 0 && !(attributes < 0 && errno == ENOTSUP)) return false;
  if ((old.st_uid != made.st_uid || old.st_gid != made.st_gid) &&
      fchown(DescriptorOf(replacement), old.st_uid, old.st_gid) != 0)
    return false;
  // After the owner: a change of owner clears the set-user and set-group bits.
  return fchmod(DescriptorOf(replacement), old.st_mode & 07777) == 0;
}

bool RewriteInPlace(std::FILE* file, const unsigned char* data, size_t size) {
  const int fd = DescriptorOf(file);
  struct stat facts;
  if (fstat(fd, &facts) != 0) return false;
  const off_t old = facts.st_size;
  if (off_t(size) > old) {
    const int failure = posix_fallocate(fd, 0, off_t(size));
    if (failure != 0) {
      // Blocks taken before the disk ran full go again; the old bytes were never touched.
      (void)!ftruncate(fd, old);
      return false;
    }
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  if (size > 0 && std::fwrite(data, 1, size, file) != size) return false;
  if (std::fflush(file) != 0) return false;
  if (off_t(size) < old && ftruncate(fd, off_t(size)) != 0) return false;
  return fsync(fd) == 0;
}

bool ReplaceFileWith(const std::string& source, const std::string& target) {
  return std::rename(SystemPath(source).c_str(), SystemPath(target).c_str()) == 0;
}

bool RemoveFileAt(const std::string& path) { return unlink(SystemPath(path).c_str()) == 0; }

bool FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return false;
  return fsync(fileno(stream)) == 0;
}

bool ProgramFileAt(const std::string& path) {
  struct stat facts;
  return stat(SystemPath(path).c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
         access(SystemPath(path).c_str(), X_OK) == 0;
}

std::optional<uint64_t> WrittenStamp(const std::string& path) {
  struct stat facts {};
  if (stat(SystemPath(path).c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  return uint64_t(facts.st_mtim.tv_sec) * 1000000000u + uint64_t(facts.st_mtim.tv_nsec);
}

} // namespace vellisk::platform
