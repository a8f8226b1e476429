/*
 * Turns the bytes of a file list into numbered lines of words: SplitListText feeds a LineCutter
 * byte by byte, and each completed line goes through Finish into WordsOfLine.
 */
#include "discrules/list_lines.h"

#include "discrules/word_rules.h"

namespace vellisk::discrules {

std::string LineCutter::Finish() {
  std::string line;
  // The swap leaves line_ empty, which is what makes Gathering false and starts the next line.
  line.swap(line_);
  if (!rules_.keepSeparators)
    for (char& c : line)
      if (c == '\t' || c == '(' || c == ')' || c == ',' || c == ';' ||
          (c == ':' && rules_.colonAsSpace))
        c = ' ';
  return line;
}

ListLine WordsOfLine(std::string_view text) {
  ListLine split;
  if (text.empty()) return split;
  const std::vector<std::string> words = ApplyWordRules<char>(text);
  split.keyword = words[0];
  if (words.size() > 1) split.argument = words[1];
  if (words.size() > 2) split.place = words[2];
  split.arguments.assign(words.begin() + 1, words.end());
  return split;
}

std::vector<ListLine> SplitListText(std::string_view text) {
  std::vector<ListLine> lines;
  LineCutter cutter(kFileListRules);
  int number = 1;    // the line of the next byte
  int startedAt = 1; // the line on which the line being gathered began
  for (const char c : text) {
    if (cutter.Take(c)) {
      ListLine split = WordsOfLine(cutter.Finish());
      split.line = startedAt;
      lines.push_back(std::move(split));
    }
    if (c != '\r') continue;
    ++number;
    if (!cutter.Gathering()) startedAt = number;
  }
  return lines;
}

} // namespace vellisk::discrules
