// Logical lines out of an open text file, under the options of a LineReader.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace vellisk {

// Option flags read by FetchLine; 0 is off, any other value on.
struct LineReader {
  int32_t SlashNoComment;   // a slash does not begin a comment (it is dropped all the same)
  int32_t SemicolonComment; // a semicolon begins a comment
  int32_t TabAsSpace;       // a tab is stored as a space, else dropped
  int32_t ColonAsSpace;     // the separator pass turns colons into spaces
  int32_t KeepSeparators;   // the separator pass is skipped
};

// The next line of `file` from byte `position` on, without its line end. `position` is left on
// the carriage return that ended the line, or set to `size` when the data ended first, in which
// case the text collected is discarded and the result is empty. Lines of any length are kept whole.
std::string FetchLine(const LineReader& reader, std::FILE* file, int32_t size, int32_t& position);

// What the bytes from `position` to `size` hold that FetchLine discards because no line end
// completes them, as the writer of the file sees it.
struct UnendedText {
  int32_t lines = 0;            // lines of the range with a word on them (blanks, comments aside)
  bool lineFeedsAlone = false;  // a line ends in a line feed without a carriage return
  int32_t openParenthesis = -1; // offset of an opening parenthesis never closed, which joined
                                // every line end after it into its line; -1 when none did
};
UnendedText DescribeUnended(const LineReader& reader, std::FILE* file, int32_t size,
                            int32_t position);

// The number, counted from 1, of the line that holds byte `offset`: a carriage return, a line
// feed, or the two together end a line.
int32_t LineNumberAt(std::FILE* file, int32_t offset);

} // namespace vellisk
