#include "tools/system/tool_system.h"

#include "discrules/path_form.h"

namespace vellisk::toolsystem {

namespace {

// A word that needs no quotes in a posix shell; anything else is quoted with single quotes, in
// which only the single quote itself needs a way out.
bool Plain(const std::string& word) {
  if (word.empty()) return false;
  for (const char c : word) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("_-./+,:@%=").find(c) != std::string_view::npos;
    if (!safe) return false;
  }
  return true;
}

std::string ShellWord(const std::string& applicationForm) {
  const std::string word = discrules::SystemPathOf(applicationForm);
  if (Plain(word)) return word;
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

} // namespace

// The program in the folder is named by "./": a bare name would be looked up along PATH.
std::string ShellCommandIn(const std::string& folder, const std::string& program,
                           const std::vector<std::string>& words) {
  std::string command = folder.empty() ? "" : "cd " + ShellWord(folder) + " && ";
  command += ShellWord(".\\" + program);
  for (const std::string& word : words) command += " " + ShellWord(word);
  return command;
}

} // namespace vellisk::toolsystem
