/*
 * Splits a command line into words and replaces the calling process with the program they name.
 */
#include "platform/posix/exec_posix.h"

#include "discrules/word_rules.h"
#include "platform/posix/path_form_posix.h"

#include <unistd.h>

#include <cerrno>

namespace vellisk::platform {

std::vector<std::string> SystemWords(const std::string& commandLine) {
  auto words = discrules::ApplyWordRules<char>(commandLine);
  for (auto& word : words) word = SystemPath(word);
  return words;
}

void ExecWords(const std::vector<std::string>& words, int reportFd) {
  std::vector<char*> argv;
  for (const auto& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only when execvp failed; saved before write can change errno.
  const int failure = errno;
  if (reportFd >= 0) (void)!write(reportFd, &failure, sizeof(failure));
  // Unlike exit, _exit does not flush stdio buffers copied from the parent.
  _exit(127);
}

} // namespace vellisk::platform
