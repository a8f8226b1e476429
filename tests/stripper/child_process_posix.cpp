/*
 * Runs the child through posix_spawn: the constructor lists the descriptor changes to make in the
 * child before its program starts, builds argv and spawns. The pid, the pipe's write end and the
 * exit status then live in System. WaitFor polls until the child has ended and stores its status;
 * the destructor reads that status to decide whether there is still a child to kill and reap.
 */
#include "tests/stripper/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vellisk::testing {

struct ChildProcess::System {
  pid_t pid = -1;
  int keys = -1; // write end of the standard-input pipe
  std::optional<int> status;
};

namespace {

class FileActions {
public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

private:
  posix_spawn_file_actions_t actions_;
};

// A child ended by a signal has no exit code, so it reports 128 plus the signal number, as shells
// do: SIGKILL (9) gives 137.
int ExitStatus(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return 128 + WTERMSIG(wait_status);
}

} // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args, ChildInput input,
                           const std::filesystem::path& out_file,
                           const std::filesystem::path& err_file)
    : system_(std::make_unique<System>()) {
  FileActions actions;
  int pipe_ends[2] = {-1, -1};
  switch (input) {
  case ChildInput::Closed: posix_spawn_file_actions_addclose(actions.get(), 0); break;
  case ChildInput::Empty:
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    break;
  case ChildInput::Pipe:
    // Close-on-exec keeps the original two ends out of the child's program, which gets only the
    // copy that dup2 makes on descriptor 0. With a write end of its own it would never see its
    // input end.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    posix_spawn_file_actions_adddup2(actions.get(), pipe_ends[0], 0);
    break;
  }
  posix_spawn_file_actions_addopen(actions.get(), 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(actions.get(), 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const int failed =
      posix_spawn(&system_->pid, argv[0], actions.get(), nullptr, argv.data(), environ);
  if (pipe_ends[0] >= 0) close(pipe_ends[0]);
  system_->keys = pipe_ends[1];
  if (failed != 0) throw std::runtime_error("posix_spawn failed for " + program.string());
}

ChildProcess::~ChildProcess() {
  if (system_->keys >= 0) close(system_->keys);
  // A stored status means waitpid has already reaped the child and the system may reuse its pid,
  // so the signal goes only to a child not yet reaped.
  if (!system_->status) {
    kill(system_->pid, SIGKILL);
    int ignored;
    waitpid(system_->pid, &ignored, 0);
  }
}

void ChildProcess::Type(const std::string& text) {
  if (write(system_->keys, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    throw std::runtime_error("writing to the child failed");
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!system_->status) {
    int wait_status = 0;
    // The child is checked before the clock, so a limit of zero still notices one that has ended.
    const pid_t done = waitpid(system_->pid, &wait_status, WNOHANG);
    if (done == system_->pid) {
      system_->status = ExitStatus(wait_status);
    } else if (done < 0 && errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    } else if (std::chrono::steady_clock::now() >= end) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return system_->status;
}

std::filesystem::path ThisProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

} // namespace vellisk::testing
