// The lines of a file list as Vellisk's UpdateEXE reads them: a line ends at a carriage return
// (text after the last one is never read), line feeds and slashes are dropped, ";" begins a
// comment, tabs are blanks, a line that begins with a blank is no line, and inside parentheses a
// carriage return does not end the line. Word 0 is the keyword, word 1 its argument; a third word
// is what a DIR line places in its sectors.
#pragma once
#include <string>
#include <vector>

namespace vellisk::buildcd {

struct FileListLine {
  int line = 0; // counted by carriage returns, from 1
  std::string keyword;
  std::string argument;
  std::string place; // the word after the argument, or empty
};

std::vector<FileListLine> SplitFileList(const std::string& text);

} // namespace vellisk::buildcd
