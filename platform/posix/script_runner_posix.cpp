/*
 * Carries out a batch script without an interpreter: each line is turned into words, then either
 * deletes files here or runs in a forked child. Lines run strictly in turn, and a failed one does
 * not stop the rest.
 */
#include "platform/posix/script_runner_posix.h"

#include "platform/posix/exec_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <vector>

namespace vellisk::platform {

namespace {

// Runs a program of a script line and waits for it.
void RunAndWait(const std::vector<std::string>& words) {
  const pid_t child = fork();
  if (child == 0) ExecWords(words, -1);
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

} // namespace

bool NamesScript(const std::string& word) {
  if (word.size() < 4) return false;
  std::string tail = word.substr(word.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".bat";
}

void RunScript(const std::string& scriptPath) {
  std::ifstream script(scriptPath, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(script, line);) lines.push_back(line);
  // The lines are already in memory, so a script that deletes its own file still runs to its end.
  script.close();
  for (std::string line : lines) {
    // Binary reading keeps the CR of a CRLF line, which would otherwise stick to the last word.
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

} // namespace vellisk::platform
