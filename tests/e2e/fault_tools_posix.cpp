/*
 * Makes faults for other processes through Linux itself: an inherited file-size limit, the
 * immutable flag, fanotify permission events, a FIFO and a user id without a name. The limit, the
 * read-only file and the watch last as long as their objects, whose destructors end them. An empty
 * reason means that the fault can be made; ReadOnlyFile knows its reason only after construction,
 * while the static checks are asked beforehand.
 */
#include "tests/e2e/fault_tools.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/stat.h>
#include <poll.h>
#include <signal.h>
#include <sys/fanotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;

namespace vellisk::testing {

// The limit is inherited by every program started from here. SIGXFSZ is ignored, so that a write
// past the limit fails with EFBIG instead of ending the writer; an ignored signal stays ignored
// across exec.
FileSizeLimit::FileSizeLimit(long long bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  // Only the soft limit is changed, so the destructor can raise it again without privilege.
  // RLIM_INFINITY is kept here as -1 and becomes RLIM_INFINITY again when cast back.
  previous_ = static_cast<long long>(limit.rlim_cur);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_IGN);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(previous_);
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_DFL);
}

std::string FileSizeLimit::Missing() { return {}; }

namespace {

// FS_IOC_SETFLAGS replaces the whole set, so the present flags are read first and only the
// immutable bit is changed. A read-only descriptor is enough, which matters because an immutable
// file cannot be opened for writing.
bool SetImmutable(const fs::path& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

} // namespace

// The permission bits stop every user but the administrator, who passes them; for the
// administrator the file is made immutable as well, which stops everyone.
ReadOnlyFile::ReadOnlyFile(const fs::path& path) : path_(path) {
  fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (geteuid() == 0) {
    locked_ = SetImmutable(path_, true);
    if (!locked_) {
      missing_ = "running as root, and this file system keeps no immutable flag: " +
                 std::string(std::strerror(errno));
      return;
    }
  }
  // Tries the lock out: this open is expected to fail, and a success becomes the reason to skip.
  const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    missing_ = "the file can still be opened for writing here";
  }
}

ReadOnlyFile::~ReadOnlyFile() {
  // The flag has to go first, since the mode of an immutable file cannot be changed, not even by
  // root.
  if (locked_) SetImmutable(path_, false);
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                  ignored);
}

namespace {

int OpenEvents() {
  // Permission events need a content class. FAN_NONBLOCK makes a read without events return at
  // once, so that Serve goes back to its poll, where it also hears the stop pipe.
  return fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
}

} // namespace

std::string AccessWatch::Missing() {
  const int fd = OpenEvents();
  if (fd < 0)
    return "fanotify cannot hold another process's open here (" +
           std::string(std::strerror(errno)) + "; it needs root on Linux)";
  close(fd);
  return {};
}

AccessWatch::AccessWatch(const fs::path& path, Event event, int nth, std::function<bool()> action)
    : nth_(nth), action_(std::move(action)) {
  events_ = OpenEvents();
  if (events_ < 0 || pipe2(stop_, O_CLOEXEC) != 0) return;
  uint64_t mask = event == Event::Open ? FAN_OPEN_PERM : FAN_ACCESS_PERM;
  // Without FAN_ONDIR, opening a folder to list it raises no event.
  if (fs::is_directory(path)) mask |= FAN_ONDIR;
  if (fanotify_mark(events_, FAN_MARK_ADD, mask, AT_FDCWD, path.c_str()) != 0) return;
  server_ = std::thread([this] { Serve(); });
}

AccessWatch::~AccessWatch() {
  // The byte wakes the poll, which has no timeout. The thread is joined before the descriptors are
  // closed, so Serve never works on a closed one.
  if (server_.joinable()) {
    (void)!write(stop_[1], "x", 1);
    server_.join();
  }
  for (int fd : {events_, stop_[0], stop_[1]})
    if (fd >= 0) close(fd);
}

// The other process stays blocked in its open or read until the response is written. The action
// runs on this same thread, so it must not make the watched kind of access to the path itself:
// that access would wait for an answer nobody can give.
void AccessWatch::Serve() {
  for (;;) {
    pollfd waits[2] = {{events_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0 && errno != EINTR) return;
    if (waits[1].revents) return;
    alignas(fanotify_event_metadata) char buffer[4096];
    const ssize_t got = read(events_, buffer, sizeof buffer);
    if (got <= 0) continue;
    auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
    for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
      bool allow = true;
      // With nth 2, the first event counts to 1 and is allowed, the second runs the action and
      // takes its result, and the third counts to 3 and is allowed.
      if (++seen_ == nth_) {
        allow = action_();
        acted_ = true;
      }
      fanotify_response response{event->fd, static_cast<uint32_t>(allow ? FAN_ALLOW : FAN_DENY)};
      (void)!write(events_, &response, sizeof response);
      // Each event brings an open descriptor of the file, which the receiver must close.
      if (event->fd >= 0) close(event->fd);
    }
  }
}

std::string MakeFifo(const fs::path& path) {
  if (mkfifo(path.c_str(), 0600) == 0) return {};
  return "no FIFO can be made here: " + std::string(std::strerror(errno));
}

namespace {
constexpr uid_t kNameless = 54321;
}

std::string NamelessUser::Missing() {
  if (geteuid() != 0) return "only root can start a program as another user";
  if (getpwuid(kNameless)) return "user id 54321 has a name here";
  if (!fs::exists(Launcher())) return "setpriv is not installed";
  return {};
}

fs::path NamelessUser::Launcher() { return "/usr/bin/setpriv"; }

std::string NamelessUser::Arguments() {
  // Changing the user and group ids alone would leave the program the supplementary groups of
  // root.
  return "--reuid=" + std::to_string(kNameless) + " --regid=" + std::to_string(kNameless) +
         " --clear-groups";
}

} // namespace vellisk::testing
