#include "platform/process.h"

#include "platform/posix/path_form_posix.h"
#include "platform/word_rules.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

namespace vellisk::platform {

namespace {

std::vector<std::string> SystemWords(const std::string& commandLine) {
  auto words = ApplyWordRules<char>(commandLine);
  for (auto& word : words) word = SystemPath(word);
  return words;
}

bool EndsWithBat(const std::string& word) {
  if (word.size() < 4) return false;
  std::string tail = word.substr(word.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".bat";
}

[[noreturn]] void ExecWords(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Runs a program of a script line and waits for it.
void RunAndWait(const std::vector<std::string>& words) {
  const pid_t child = fork();
  if (child == 0) ExecWords(words);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// The script runner: line by line in the current directory. "del PATH" removes a file (errors
// ignored), blank lines are skipped, any other line starts the program it names and waits.
void RunScript(const std::string& scriptPath) {
  std::ifstream script(scriptPath, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(script, line);) lines.push_back(line);
  script.close();
  for (std::string line : lines) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    const auto words = SystemWords(line);
    if (words.empty() || words[0].empty()) continue;
    if (words[0] == "del" || words[0] == "DEL") {
      for (size_t i = 1; i < words.size(); ++i) unlink(words[i].c_str());
      continue;
    }
    RunAndWait(words);
  }
}

} // namespace

// The child is detached by a double fork: the middle process ends at once and is reaped here, the
// worker is adopted by init, so no zombie stays. A pipe closed on exec tells whether it started.
bool StartHidden(const std::string& commandLine) {
  const auto words = SystemWords(commandLine);
  if (words.empty() || words[0].empty()) return false;
  const bool script = EndsWithBat(words[0]);
  if (script && access(words[0].c_str(), R_OK) != 0) return false;

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  std::fflush(nullptr);
  const pid_t middle = fork();
  if (middle < 0) {
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (middle == 0) {
    close(report[0]);
    if (fork() != 0) _exit(0);
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      if (null != STDIN_FILENO) close(null);
    }
    if (script) {
      close(report[1]); // started: the runner itself is the child
      RunScript(words[0]);
      _exit(0);
    }
    std::vector<char*> argv;
    for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    const int failure = errno;
    (void)!write(report[1], &failure, sizeof(failure));
    _exit(127);
  }
  close(report[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  int failure = 0;
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof(failure))) < 0 && errno == EINTR) {
  }
  close(report[0]);
  return got == 0;
}

} // namespace vellisk::platform
