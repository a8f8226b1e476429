// A stand-in for one outside tool of the build script (buildcd, stripiso) or for the stripper
// (sectrim). It appends its arguments, and which of the script's files exist at that moment, to
// TOOL.log in the current directory, then leaves the files that the real tool leaves.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kTool = STANDIN_TOOL;
const char* const kWatched[] = {"disc.ctl",   "disc.bat",    "disc.img",
                                "QSHEET.TOC", "CDW900E.TOC", "disc.bin"};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

int main(int argc, char** argv) {
  std::string line = kTool;
  for (int i = 1; i < argc; ++i) line += std::string("|") + argv[i];
  line += "|present:";
  for (const char* name : kWatched)
    if (fs::exists(name)) line += std::string(" ") + name;
  std::ofstream(kTool + ".log", std::ios::binary | std::ios::app) << line << "\n";

  if (kTool == "buildcd") {
    // The script as it ran, for the test to read after it has deleted itself.
    if (fs::exists("disc.bat")) Write("buildcd.script", Read("disc.bat"));
    Write("disc.img", "IMAGE OF\n" + Read("disc.ctl"));
    Write("QSHEET.TOC", "toc");
    Write("CDW900E.TOC", "toc");
  } else if (kTool == "stripiso" && argc > 4) {
    Write(argv[4], "STRIPPED\n" + Read(argv[3]));
  }
  return 0;
}
