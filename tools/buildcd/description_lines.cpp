/*
 * Turns a description file and the files it includes into one flat list of DescriptionLine, ready
 * for a parser to walk. LoadDescriptionLines starts LoadInto on the first file; LoadInto reads a
 * file whole, splits it line by line, and calls itself at an Include line, so the included lines
 * land exactly where that line stood. The byte budget, the stack of open files and the two result
 * lists pass by reference through this recursion and so cover all the files together. A fault is
 * thrown as a DescriptionError, and then no list is returned.
 */
#include "tools/buildcd/description_lines.h"

#include "tools/cdxa/disc_log.h"
#include "tools/system/tool_system.h"

#include <cstdio>

namespace vellisk::buildcd {

namespace {

// Counted from the file given on the command line, which is depth 0: eight files may be nested
// below it, and an Include in the eighth is refused.
constexpr int kMaxIncludeDepth = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// What the description and every file it includes may hold together: far more than the
// description of any disc, and a bound on what an Include of the wrong file can cost.
constexpr size_t kMaxDescriptionBytes = size_t{64} << 20;

// The whole file, as long as `budget` lasts. A fault is blamed on the Include line that named the
// file, or on the file itself when it is the description given on the command line.
std::string ReadDescriptionFile(const std::string& path, const Origin& includedFrom,
                                size_t& budget) {
  const bool included = includedFrom.line > 0;
  auto fail = [&](const std::string& problem) {
    if (included) throw DescriptionError(includedFrom, "Include " + problem);
    throw DescriptionError({path, 0}, problem);
  };
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle file(toolsystem::OpenDataFile(SystemPathOf(path), fault));
  if (!file && fault == toolsystem::DataFileFault::CannotOpen) {
    if (included)
      throw DescriptionError(includedFrom, "cannot read the included file \"" + path + "\"");
    throw DescriptionError({path, 0}, "cannot read the file");
  }
  if (!file) fail(toolsystem::DataFileProblem(fault, path));
  std::string text;
  char buffer[65536];
  size_t got;
  bool fits = true;
  // The budget is shared by all files, so only blocks that are kept are taken from it. The first
  // block larger than what is left ends the loop without being appended.
  while (fits && (got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) {
    fits = got <= budget;
    if (fits) {
      text.append(buffer, got);
      budget -= got;
    }
  }
  // fread returns 0 at the end of the file and on an error alike. Without this check a file that
  // fails halfway would be parsed as a shorter description.
  const bool read = !std::ferror(file.get());
  if (!fits)
    fail("\"" + path + "\" brings the description past " +
         std::to_string(kMaxDescriptionBytes >> 20) +
         " MiB, more than the description of any disc holds");
  if (!read) fail("\"" + path + "\" cannot be read");
  return text;
}

// Splits one line; false when it holds nothing but blanks and a comment.
bool SplitLine(const std::string& text, const Origin& origin, DescriptionLine& line) {
  std::vector<std::string> words;
  size_t restBegin = std::string::npos;
  size_t contentEnd = text.size();
  size_t at = 0;
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      ++at;
      continue;
    }
    if (text[at] == ';') {
      contentEnd = at;
      break;
    }
    // The second word is about to start, so the keyword's argument text begins here, its opening
    // quote included.
    if (words.size() == 1 && restBegin == std::string::npos) restBegin = at;
    std::string word;
    if (text[at] == '"') {
      const size_t close = text.find('"', at + 1);
      if (close == std::string::npos)
        throw DescriptionError(origin, "a double quote is not closed");
      word = text.substr(at + 1, close - at - 1);
      at = close + 1;
    } else {
      while (at < text.size() && !IsBlank(text[at]) && text[at] != ';' && text[at] != '"')
        word += text[at++];
    }
    words.push_back(word);
  }
  if (words.empty()) return false;
  line.origin = origin;
  line.keyword = words[0];
  line.words.assign(words.begin() + 1, words.end());
  // For "Source DATA\A B.BIN ; note" the words are "DATA\A" and "B.BIN", while rest is "DATA\A
  // B.BIN". A quoted argument gives its inner text instead, and further words stay in words for
  // PathArgument to refuse.
  if (restBegin != std::string::npos) {
    line.restQuoted = text[restBegin] == '"';
    line.rest =
        line.restQuoted ? line.words[0] : Trim(text.substr(restBegin, contentEnd - restBegin));
  }
  return true;
}

void LoadInto(const std::string& path, const Origin& includedFrom, int depth, size_t& budget,
              std::vector<std::string>& open, std::vector<DescriptionLine>& lines,
              std::vector<std::string>& files) {
  const std::string text = ReadDescriptionFile(path, includedFrom, budget);
  open.push_back(SystemPathOf(path));
  files.push_back(path);
  int number = 0;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(begin, end - begin);
    begin = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    DescriptionLine line;
    const Origin origin{path, number};
    if (!SplitLine(raw, origin, line)) continue;
    const bool optional = line.keyword == "OptionalInclude";
    if (line.keyword != "Include" && !optional) {
      lines.push_back(std::move(line));
      continue;
    }
    const std::string target = PathArgument(line);
    // OptionalInclude: a file that is not there adds nothing (anything else there is read, or
    // refused, as an Include's file is).
    if (optional && toolsystem::LookAt(SystemPathOf(target)).kind == toolsystem::PathKind::Missing)
      continue;
    if (depth + 1 > kMaxIncludeDepth) throw DescriptionError(origin, "Include is nested too deep");
    // Only files still being read are compared, so a file may be included twice in a row but not
    // from within itself, directly or through others.
    for (const auto& name : open)
      if (name == SystemPathOf(target))
        throw DescriptionError(origin, "\"" + target + "\" includes itself");
    LoadInto(target, origin, depth + 1, budget, open, lines, files);
  }
  open.pop_back();
}

} // namespace

DescriptionError::DescriptionError(const Origin& origin, const std::string& message)
    : std::runtime_error(cdxa::EscapeControlBytes(
          origin.file + (origin.line > 0 ? ":" + std::to_string(origin.line) : "") + ": " +
          message)),
      origin_(origin) {}

std::vector<DescriptionLine> LoadDescriptionLines(const std::string& path,
                                                  std::vector<std::string>& files) {
  std::vector<DescriptionLine> lines;
  std::vector<std::string> open;
  size_t budget = kMaxDescriptionBytes;
  LoadInto(path, Origin{path, 0}, 0, budget, open, lines, files);
  return lines;
}

std::string PathArgument(const DescriptionLine& line) {
  // An empty pair of quotes also leaves rest empty and is refused, so a caller never gets an empty
  // path back.
  if (line.rest.empty()) throw DescriptionError(line.origin, line.keyword + " needs a path");
  if (line.restQuoted && line.words.size() > 1)
    throw DescriptionError(line.origin, "text after the quoted path of " + line.keyword);
  return line.rest;
}

} // namespace vellisk::buildcd
