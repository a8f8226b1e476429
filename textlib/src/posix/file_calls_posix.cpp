// GFile's handle services on a posix system: file descriptors with 64-bit offsets.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "delete_on_close_posix.h"
#include "file_calls.h"
#include "native_path_posix.h"

static_assert(sizeof(off_t) == 8, "positions past 4 GiB need a 64-bit off_t");

namespace textlib {

namespace {

// Our security descriptor: it only records that it carries no access list of its own, so files
// are created with the default rights (0666 less the process's umask).
struct SecurityDescriptor {
  unsigned char revision;
  unsigned char ownList;
};

#ifdef O_PATH
const int QueryOnly = O_PATH; // a descriptor that can be asked about the file, not read or written
#else
const int QueryOnly = O_RDONLY;
#endif

#ifdef F_OFD_SETLK
// Locks of the open file, not of the process: a second open in this process is kept out too.
const int SetLock = F_OFD_SETLK;
#else
const int SetLock = F_SETLK;
#endif

int OpenAccess(unsigned int access) {
  const bool read = access & AccessReadBit;
  const bool write = access & AccessWriteBit;
  return read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
}

int Creation(unsigned int disposition) {
  switch (disposition) {
  case CreateAlways: return O_CREAT | O_TRUNC;
  case OpenAlways: return O_CREAT;
  default: return 0;
  }
}

int OpenDescriptor(const std::string& path, unsigned int access, unsigned int disposition,
                   int extra) {
  if (access & (AccessReadBit | AccessWriteBit))
    return open(path.c_str(), OpenAccess(access) | Creation(disposition) | extra, 0666);
  // No access rights: create or empty the file as asked, then keep a descriptor for queries.
  if (Creation(disposition) != 0) {
    const int made = open(path.c_str(), O_WRONLY | Creation(disposition) | O_CLOEXEC, 0666);
    if (made < 0) return -1;
    close(made);
  }
  return open(path.c_str(), QueryOnly | (extra & O_CLOEXEC));
}

std::string AbsolutePath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string absolute(resolved);
  std::free(resolved);
  return absolute;
}

unsigned long long FileTime(const timespec& time) {
  const long long secondsFrom1601 = 11644473600ll;
  return (static_cast<unsigned long long>(time.tv_sec + secondsFrom1601) * 10000000ull) +
         static_cast<unsigned long long>(time.tv_nsec / 100);
}

void SetTime(GFileTime& to, const timespec& time) {
  const unsigned long long ticks = FileTime(time);
  to.dwLowDateTime = static_cast<unsigned int>(ticks);
  to.dwHighDateTime = static_cast<unsigned int>(ticks >> 32);
}

bool Writable(int descriptor) {
  const int mode = fcntl(descriptor, F_GETFL);
  return mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
}

// Windows ranges reach 2^64 - 1; ours stop at the largest off_t. A count of 0 covers nothing here
// (for fcntl it would mean "to the end and beyond").
bool LockRequest(int type, int descriptor, unsigned long long position, unsigned long long count) {
  if (count == 0) return true;
  if (position > static_cast<unsigned long long>(LLONG_MAX)) {
    errno = EINVAL;
    return false;
  }
  struct flock range = {};
  range.l_type = static_cast<short>(type);
  range.l_whence = SEEK_SET;
  range.l_start = static_cast<off_t>(position);
  range.l_len =
      count > static_cast<unsigned long long>(LLONG_MAX) - position ? 0 : static_cast<off_t>(count);
  return fcntl(descriptor, SetLock, &range) == 0;
}

} // namespace

GFileHandle HandleFromValue(unsigned int value) { return static_cast<int>(value); }

int HandleValue(GFileHandle handle) { return handle; }

GSecurityAttributes* NewSecurityAttributes() { return new (std::nothrow) GSecurityAttributes(); }

void DeleteSecurityAttributes(GSecurityAttributes* attributes) { delete attributes; }

void* NewSecurityDescriptor() { return new (std::nothrow) SecurityDescriptor(); }

void DeleteSecurityDescriptor(void* descriptor) {
  delete static_cast<SecurityDescriptor*>(descriptor);
}

bool InitializeSecurityDescriptorCall(void* descriptor) {
  SecurityDescriptor* record = static_cast<SecurityDescriptor*>(descriptor);
  record->revision = 1;
  record->ownList = 0;
  return true;
}

void FillSecurityAttributes(GSecurityAttributes* attributes, void* descriptor) {
  attributes->nLength = sizeof(GSecurityAttributes);
  attributes->lpSecurityDescriptor = descriptor;
  attributes->bInheritHandle = 1;
}

void SetInheritFlag(GSecurityAttributes* attributes, bool inherit) {
  attributes->bInheritHandle = inherit ? 1 : 0;
}

// Share modes have no counterpart here: other openers are never refused.
GFileHandle CreateFileCall(const GChar* name, unsigned int access, unsigned int /*share*/,
                           GSecurityAttributes* security, unsigned int disposition,
                           unsigned int flagsAndAttributes) {
  const std::string path = NativePath(name);
  if (path.empty()) {
    errno = ENOENT;
    return NoFile();
  }
  int extra = (security && security->bInheritHandle) ? 0 : O_CLOEXEC;
  if (flagsAndAttributes & FlagWriteThrough) extra |= O_DSYNC;
  // FlagNoBuffering is left to the page cache: O_DIRECT would refuse file systems such as tmpfs.
  const int descriptor = OpenDescriptor(path, access, disposition, extra);
  if (descriptor < 0) return NoFile();

  struct stat info;
  if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(descriptor); // a folder is not a file to open
    errno = EISDIR;
    return NoFile();
  }
  if (flagsAndAttributes & FlagRandomAccess) posix_fadvise(descriptor, 0, 0, POSIX_FADV_RANDOM);
  if (flagsAndAttributes & FlagSequentialScan)
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (flagsAndAttributes & FlagDeleteOnClose) DeleteOnCloseAdd(descriptor, AbsolutePath(path));
  return descriptor;
}

void CloseHandleCall(GFileHandle handle) {
  DeleteOnCloseRelease(handle);
  close(handle);
}

bool ReadFileCall(GFileHandle handle, void* buffer, unsigned int count, unsigned int& done) {
  char* bytes = static_cast<char*>(buffer);
  done = 0;
  while (done < count) {
    const ssize_t got = read(handle, bytes + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return done > 0;
    }
    if (got == 0) break; // end of file
    done += static_cast<unsigned int>(got);
  }
  return true;
}

void WriteFileCall(GFileHandle handle, const void* buffer, unsigned int count) {
  const char* bytes = static_cast<const char*>(buffer);
  unsigned int done = 0;
  while (done < count) {
    const ssize_t put = write(handle, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<unsigned int>(put);
  }
}

bool SetFilePointerCall(GFileHandle handle, long long distance, unsigned int method,
                        unsigned long long& position) {
  static const int whence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (method > 2) return false;
  const off_t moved = lseek(handle, static_cast<off_t>(distance), whence[method]);
  if (moved < 0) return false;
  position = static_cast<unsigned long long>(moved);
  return true;
}

bool GetFileSizeCall(GFileHandle handle, unsigned long long& size) {
  struct stat info;
  if (fstat(handle, &info) != 0) return false;
  size = static_cast<unsigned long long>(info.st_size);
  return true;
}

bool SetEndOfFileCall(GFileHandle handle) {
  const off_t position = lseek(handle, 0, SEEK_CUR);
  return position >= 0 && ftruncate(handle, position) == 0;
}

void FlushFileBuffersCall(GFileHandle handle) { fsync(handle); }

// Windows locks are exclusive; fcntl gives an exclusive lock only on a descriptor open for
// writing, so a read-only descriptor takes a shared one (it still keeps writers' locks out).
bool LockFileCall(GFileHandle handle, unsigned long long position, unsigned long long count) {
  return LockRequest(Writable(handle) ? F_WRLCK : F_RDLCK, handle, position, count);
}

bool UnlockFileCall(GFileHandle handle, unsigned long long position, unsigned long long count) {
  return LockRequest(F_UNLCK, handle, position, count);
}

bool DuplicateHandleCall(GFileHandle handle, GFileHandle& copy) {
  const int duplicate = fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (duplicate < 0) return false;
  DeleteOnCloseShare(handle, duplicate);
  copy = duplicate;
  return true;
}

bool GetFileInformationCall(GFileHandle handle, GFileInformation& info) {
  struct stat status;
  if (fstat(handle, &status) != 0) return false;
  info = GFileInformation();
  if (S_ISDIR(status.st_mode)) info.dwFileAttributes |= 0x10;
  if (!(status.st_mode & S_IWUSR)) info.dwFileAttributes |= 0x01;
  if (info.dwFileAttributes == 0) info.dwFileAttributes = 0x80;
  SetTime(info.ftCreationTime, status.st_ctim);
  SetTime(info.ftLastAccessTime, status.st_atim);
  SetTime(info.ftLastWriteTime, status.st_mtim);
  info.dwVolumeSerialNumber = static_cast<unsigned int>(status.st_dev);
  const unsigned long long size = static_cast<unsigned long long>(status.st_size);
  info.nFileSizeHigh = static_cast<unsigned int>(size >> 32);
  info.nFileSizeLow = static_cast<unsigned int>(size);
  info.nNumberOfLinks = static_cast<unsigned int>(status.st_nlink);
  const unsigned long long index = static_cast<unsigned long long>(status.st_ino);
  info.nFileIndexHigh = static_cast<unsigned int>(index >> 32);
  info.nFileIndexLow = static_cast<unsigned int>(index);
  return true;
}

} // namespace textlib
