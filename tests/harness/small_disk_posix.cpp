#include "tests/harness/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vellisk::testing {

// A plain unshare needs root; a user namespace around it lets any user mount a tmpfs. The root
// is made private first, so the new mount is not handed on to the namespace it came from.
std::optional<std::string> OnSmallDisk(const std::filesystem::path& folder, unsigned kib,
                                       const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(channel[0]);
    const std::string size = "size=" + std::to_string(kib) + "k";
    const bool own = ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
    if (!own || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("vellisk-test", folder.c_str(), "tmpfs", 0, size.c_str()) != 0 ||
        ::chdir(folder.c_str()) != 0)
      ::_exit(77);
    const std::string said = work();
    const bool sent = ::write(channel[1], said.data(), said.size()) == ssize_t(said.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(channel[1]);
  std::string said;
  char block[4096];
  for (ssize_t got; (got = ::read(channel[0], block, sizeof(block))) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    said.append(block, size_t(got));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the child on the small disk ended with status " + std::to_string(status);
  return said;
}

} // namespace vellisk::testing
