/*
 * Runs the libcdio programs through the shell and turns their printed listing into a map that the
 * tests compare with the expected files. The text from RunTool goes into ParseListing, which
 * remembers the folder of the last heading while it reads the entry lines below it.
 */
#include "tests/tools/cdio_tools.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace vellisk::testing {

std::string RunTool(const std::string& command, int& status) {
  std::string output;
  // Error output is merged in, so a failing tool's message reaches the test's failure text.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
  status = pclose(pipe);
  return output;
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values, hence the cast.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Lines like "  --i21xrxrxr 0 0 [fn 01] [LSN     25]    106904 (    93440) Dec 18 2026 10:30:10  intro.str"
// under a heading "/MOVIE/:". A Form 2 file shows its size in 2324-byte units first and the
// recorded size in parentheses.
std::map<std::string, Listed> ParseListing(const std::string& text) {
  std::map<std::string, Listed> listed;
  std::istringstream lines(text);
  std::string folder, line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '/' && line.back() == ':') {
      folder = Lower(line.substr(0, line.size() - 1));
      continue;
    }
    const size_t lsn = line.find("[LSN");
    if (lsn == std::string::npos) continue;
    std::istringstream words(line);
    Listed entry;
    words >> entry.attributes;
    std::istringstream rest(line.substr(line.find(']', lsn) + 1));
    // stoul skips the blanks and stops at the bracket: "[LSN     25]" gives 25.
    entry.start = uint32_t(std::stoul(line.substr(lsn + 4)));
    rest >> entry.size;
    const size_t open = line.find('(', lsn);
    // For the Form 2 line above, 93440 replaces 106904.
    if (open != std::string::npos) entry.size = uint32_t(std::stoul(line.substr(open + 1)));
    const std::string name = line.substr(line.find_last_of(' ') + 1);
    if (name == "." || name == "..") continue;
    // The heading's final slash stays in the folder, so "/movie/" and "intro.str" join as they
    // are.
    listed[folder + name] = entry;
  }
  return listed;
}

} // namespace vellisk::testing
