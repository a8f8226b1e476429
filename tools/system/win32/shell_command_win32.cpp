#include "tools/system/tool_system.h"

#include <string_view>

namespace vellisk::toolsystem {

namespace {

// cmd takes a word in double quotes whole; a word without blanks or cmd's own signs needs none.
std::string ShellWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t&|<>^()%!;,=\"") == std::string::npos) return word;
  return "\"" + word + "\"";
}

} // namespace

// "cd /d" changes the drive as well; cmd runs a program of the current directory by its name.
std::string ShellCommandIn(const std::string& folder, const std::string& program,
                           const std::vector<std::string>& words) {
  std::string command = folder.empty() ? "" : "cd /d " + ShellWord(folder) + " && ";
  command += ShellWord(program);
  for (const std::string& word : words) command += " " + ShellWord(word);
  return command;
}

} // namespace vellisk::toolsystem
