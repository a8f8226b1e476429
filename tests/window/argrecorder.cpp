// Stands in for the outside tools (buildcd, stripiso) and the stripper in window tests: appends
// its own name and every argument, each in angle brackets, as one line to NAME.args in the
// current directory, so a test sees that it was started and with what.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string name = module;
  name = name.substr(name.find_last_of("\\/") + 1);
  name = name.substr(0, name.rfind('.'));
  std::string line = name;
  for (int i = 1; i < argc; ++i) line += " <" + std::string(argv[i]) + ">";
  if (std::FILE* log = std::fopen((name + ".args").c_str(), "ab")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
  return 0;
}
