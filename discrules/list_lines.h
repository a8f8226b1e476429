// The lines of a file list and their words. A line ends at a carriage return (text after the
// last one is never read), line feeds are dropped, a comment runs to the next carriage return,
// and inside parentheses a carriage return does not end the line. The program's FetchLine cuts
// lines by these rules under its reader's options; buildcd cuts a whole list with the options
// UpdateEXE sets, so both read the same lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vellisk::discrules {

// The options of the cut, as the program's LineReader holds them.
struct LineRules {
  bool slashNoComment = false;   // a slash does not begin a comment (it is dropped all the same)
  bool semicolonComment = false; // a semicolon begins a comment
  bool tabAsSpace = false;       // a tab is stored as a space, else dropped
  bool colonAsSpace = false;     // the separator pass turns colons into spaces
  bool keepSeparators = false;   // the separator pass is skipped
};

// What UpdateEXE reads a file list with: slashes are only dropped (paths use backslashes),
// semicolons begin comments, tabs separate words, colons (the AREA time), parentheses and commas
// stay.
inline constexpr LineRules kFileListRules{true, true, true, false, true};

// Cuts lines out of bytes given one at a time.
class LineCutter {
public:
  explicit LineCutter(const LineRules& rules) : rules_(rules) {}

  // Takes one byte. True when it is a carriage return that ends the line gathered so far; that
  // line is then Finish's, and the carriage return itself is not taken (given again, it ends
  // nothing, as the line is empty).
  bool Take(char c);

  // The line that Take completed, after the separator pass; the cutter starts the next one.
  std::string Finish();

  // Whether a line has begun: a byte has been kept since the last line ended.
  bool Gathering() const { return !line_.empty(); }

private:
  LineRules rules_;
  std::string line_;
  bool comment_ = false;
  bool parenthesis_ = false;
};

// Inline: FetchLine takes every byte of a list through it.
inline bool LineCutter::Take(char c) {
  if (c == '\r') {
    comment_ = false;
    return !line_.empty() && !parenthesis_;
  }
  if (comment_) return false;
  switch (c) {
  case '\t':
    if (rules_.tabAsSpace) line_ += ' ';
    break;
  case '\n': break;
  case '(':
    line_ += c;
    parenthesis_ = true;
    break;
  case ')':
    line_ += c;
    parenthesis_ = false;
    break;
  case '/':
    if (!rules_.slashNoComment) comment_ = true;
    break;
  case ';':
    if (rules_.semicolonComment) comment_ = true;
    break;
  default: line_ += c;
  }
  return false;
}

// One line of a file list: word 0 is the keyword, word 1 its argument; a third word is what a
// DIR line places in its sectors (buildcd's use; UpdateEXE ignores it).
struct ListLine {
  int line = 0; // counted by carriage returns, from 1: the line on which it began
  std::string keyword;
  std::string argument;
  std::string place;                    // the word after the argument, or empty
  std::vector<std::string> arguments{}; // every word after the keyword (TABLE and ENTRY read three)
};

// The keyword, argument and place of a line by the word rules of the command line.
ListLine WordsOfLine(std::string_view text);

// Every line of a whole list, cut with kFileListRules.
std::vector<ListLine> SplitListText(std::string_view text);

} // namespace vellisk::discrules
