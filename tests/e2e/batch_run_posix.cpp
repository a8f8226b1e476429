/*
 * Runs the program as a forked child with its output streams sent to files in `folder`, polls for
 * its end under a deadline, then makes a box of each line of standard error and copies standard
 * output whole. A failed fork or a run over time returns early, unfinished and without boxes.
 */
#include "tests/e2e/batch_run.h"

#include "discrules/word_rules.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace vellisk::testing {

namespace {

constexpr auto kAllowed = std::chrono::seconds(60);

// "caption: text", or the text alone when the caption is empty.
Box BoxOfLine(const std::string& line) {
  // The first ": " divides: "Vellisk: Extract() Fail!" gives caption "Vellisk" and text "Extract()
  // Fail!".
  const size_t colon = line.find(": ");
  if (colon == std::string::npos) return {"", line};
  return {line.substr(0, colon), line.substr(colon + 2)};
}

// For the forked child alone: _exit skips the exit handlers and stream buffers copied from the
// test program.
void RedirectTo(int target, const fs::path& path, int flags) {
  const int fd = open(path.c_str(), flags, 0644);
  if (fd < 0) _exit(126);
  dup2(fd, target);
  close(fd);
}

} // namespace

ProgramRun RunProgram(const fs::path& program, const std::string& arguments,
                      const fs::path& folder) {
  // Split as the entry point will join them again: the program sees the same words.
  auto words = discrules::ApplyWordRules<char>("program " + arguments);
  // The path goes in after the split, so blanks in it divide nothing.
  words[0] = program.string();
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // A file, not a pipe: the started script inherits standard error and outlives the program.
  const fs::path errors = folder / "vellisk.stderr";
  const fs::path output = folder / "vellisk.stdout";
  ProgramRun run;
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    // Relative paths resolve from `folder` from here on, so callers pass absolute ones.
    if (chdir(folder.c_str()) != 0) _exit(126);
    RedirectTo(STDIN_FILENO, "/dev/null", O_RDONLY);
    RedirectTo(STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC);
    RedirectTo(STDERR_FILENO, errors, O_WRONLY | O_CREAT | O_TRUNC);
    execv(argv[0], argv.data());
    // Reached only when execv fails; the run then counts as finished with code 127.
    _exit(127);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kAllowed;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      // Reaps the killed child, which would otherwise stay a zombie.
      waitpid(child, &status, 0);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child ended by a signal is unfinished with code -1, yet its boxes and output are still read.
  run.finished = WIFEXITED(status);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  for (std::string line; std::getline(in, line);) run.boxes.push_back(BoxOfLine(line));
  std::ifstream printed(output, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(printed), {});
  return run;
}

fs::path TestProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string MissingPrerequisite() { return {}; }

} // namespace vellisk::testing
