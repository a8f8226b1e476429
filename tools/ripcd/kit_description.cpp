/*
 * Finds which of the rip's own files a folder's disc.cti fails to take in. UntakenRipFiles has
 * TakenIn collect every path that the description and its includes name, with KeywordAndPath
 * splitting each line, then looks for each rip file among them. The collected list may hold
 * duplicates and files that do not exist, as only the final comparison matters.
 */
#include "tools/ripcd/kit_description.h"

#include "discrules/path_form.h"
#include "tools/cdxa/rip_inputs.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxIncludeDepth = 8; // as deep as buildcd follows them

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The keyword of a line and its path argument; false for a blank or comment line.
bool KeywordAndPath(const std::string& line, std::string& keyword, std::string& path) {
  // `Keep "a;b.txt" ; note` gives the path a;b.txt, and `Keep a b.txt ; note` gives a b.txt. A
  // keyword alone returns true with an empty path, which the caller must drop.
  size_t at = 0;
  while (at < line.size() && IsBlank(line[at])) ++at;
  const size_t begin = at;
  while (at < line.size() && !IsBlank(line[at]) && line[at] != ';' && line[at] != '"') ++at;
  keyword = line.substr(begin, at - begin);
  if (keyword.empty()) return false;
  while (at < line.size() && IsBlank(line[at])) ++at;
  if (at < line.size() && line[at] == '"') {
    const size_t close = line.find('"', at + 1);
    // Without a closing quote the path runs to the end of the line.
    path = line.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    return true;
  }
  size_t end = line.find(';', at);
  if (end == std::string::npos) end = line.size();
  while (end > at && IsBlank(line[end - 1])) --end;
  path = line.substr(at, end - at);
  return true;
}

void TakenIn(const fs::path& folder, const fs::path& file, int depth,
             std::vector<fs::path>& taken) {
  // A file that cannot be opened reads as empty text and names nothing.
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    // The file is read in binary, so a CRLF line still carries its carriage return here, which
    // would end up in an unquoted path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string keyword, path;
    if (!KeywordAndPath(line, keyword, path) || path.empty()) continue;
    const bool include = keyword == "Include" || keyword == "OptionalInclude";
    if (!include && keyword != "Keep" && keyword != "OptionalKeep") continue;
    const fs::path named = folder / discrules::SystemPathOf(path);
    // An included file counts as taken itself, whether or not it can be followed.
    taken.push_back(named);
    std::error_code failed;
    // The depth limit also ends circles: a file whose one include is itself is read at depths 0 to
    // 8, nine times, and no more.
    if (include && depth < kMaxIncludeDepth && fs::is_regular_file(named, failed))
      TakenIn(folder, named, depth + 1, taken);
  }
}

} // namespace

std::vector<std::string> UntakenRipFiles(const std::string& folder) {
  const fs::path description = fs::path(folder) / "disc.cti";
  std::error_code failed;
  if (!fs::is_regular_file(description, failed)) return {};
  std::vector<fs::path> taken;
  TakenIn(folder, description, 0, taken);
  std::vector<std::string> untaken;
  for (const cdxa::RipInput& input : cdxa::kRipInputs) {
    const fs::path file = fs::path(folder) / input.file;
    // A rip file that was not written cannot be missed, so it is passed over.
    if (!fs::is_regular_file(file, failed)) continue;
    bool found = false;
    // Compared by file identity, so another spelling of the path still matches; a named file that
    // does not exist sets `failed` and counts as no match.
    for (const fs::path& named : taken) found = found || fs::equivalent(named, file, failed);
    if (!found) untaken.push_back(cdxa::UntakenRipInput(description.string(), input));
  }
  return untaken;
}

} // namespace vellisk::ripcd
