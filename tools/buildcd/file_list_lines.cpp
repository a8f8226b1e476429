/*
 * Cuts the text of a file list into keyword, argument and place. SplitFileList filters the text
 * character by character into a pending line; at a carriage return outside parentheses, Words
 * splits that line by quotes and blanks, and words past the third are ignored.
 */
#include "tools/buildcd/file_list_lines.h"

namespace vellisk::buildcd {

namespace {

// The word rules of the command line for the words after the first: blanks separate, double
// quotes group, 2n backslashes before a quote are n, 2n + 1 are n and a literal quote.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  const size_t n = text.size();
  std::string first;
  // No backslash escapes here: a leading quote runs to the next quote. A line that begins with a
  // blank gets an empty first word.
  if (n > 0 && text[0] == '"') {
    i = 1;
    while (i < n && text[i] != '"') first += text[i++];
    if (i < n) ++i;
  } else {
    while (i < n && text[i] != ' ') first += text[i++];
  }
  words.push_back(first);
  for (;;) {
    while (i < n && text[i] == ' ') ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    while (i < n && (quoted || text[i] != ' ')) {
      if (text[i] == '\\') {
        size_t count = 0;
        while (i < n && text[i] == '\\') ++count, ++i;
        if (i < n && text[i] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote; four give two
          // backslashes, and the quote is left for the next pass to toggle quoting.
          word.append(count / 2, '\\');
          if (count % 2 == 1) word += '"', ++i;
        } else {
          word.append(count, '\\');
        }
        continue;
      }
      if (text[i] == '"')
        quoted = !quoted;
      else
        word += text[i];
      ++i;
    }
    words.push_back(word);
  }
  return words;
}

} // namespace

std::vector<FileListLine> SplitFileList(const std::string& text) {
  std::vector<FileListLine> lines;
  std::string line;
  bool comment = false, parenthesis = false;
  int number = 1, startedAt = 1;
  for (char c : text) {
    if (c == '\r') {
      comment = false;
      if (!line.empty() && !parenthesis) {
        const auto words = Words(line);
        FileListLine split;
        split.line = startedAt;
        split.keyword = words[0];
        if (words.size() > 1) split.argument = words[1];
        if (words.size() > 2) split.place = words[2];
        lines.push_back(split);
        line.clear();
      }
      ++number;
      // A line held open by parentheses keeps the number it started on.
      if (line.empty()) startedAt = number;
      continue;
    }
    if (comment) continue;
    switch (c) {
    case '\t': line += ' '; break;
    case '\n':
    case '/': break;
    case ';': comment = true; break;
    case '(':
      line += c;
      // A flag, not a depth: the first closing parenthesis ends the group.
      parenthesis = true;
      break;
    case ')':
      line += c;
      parenthesis = false;
      break;
    default: line += c;
    }
  }
  return lines;
}

} // namespace vellisk::buildcd
