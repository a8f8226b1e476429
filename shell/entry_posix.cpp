// The posix entry point: the command-line text is rebuilt from argv, each word quoted so that
// the word rules give it back, and what follows the program name goes to AppMain.
#include "discrules/word_rules.h"
#include "shell/app_main.h"
#include "shell/command_line.h"

#include <string>

int main(int argc, char** argv) {
  // The program name runs to the next quote when quoted, so it is quoted only when it has blanks.
  std::string program = argc > 0 ? argv[0] : "vellisk";
  std::string text =
      program.find_first_of(" \t") == std::string::npos ? program : "\"" + program + "\"";
  for (int i = 1; i < argc; ++i) text += " " + vellisk::discrules::CommandLineWord(argv[i]);
  vellisk::AppStart start;
  start.commandLine = vellisk::CommandTail(text.c_str());
  return vellisk::AppMain(start);
}
