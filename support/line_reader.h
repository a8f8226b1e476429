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

} // namespace vellisk
