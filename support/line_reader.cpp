#include "support/line_reader.h"

#include "discrules/list_lines.h"
#include "platform/files.h"

namespace vellisk {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kTab = 9;
constexpr char kOpenParen = 40;
constexpr char kCloseParen = 41;
constexpr char kSlash = 47;
constexpr char kSemicolon = 59;

discrules::LineRules RulesOf(const LineReader& reader) {
  discrules::LineRules rules;
  rules.slashNoComment = reader.SlashNoComment != 0;
  rules.semicolonComment = reader.SemicolonComment != 0;
  rules.tabAsSpace = reader.TabAsSpace != 0;
  rules.colonAsSpace = reader.ColonAsSpace != 0;
  rules.keepSeparators = reader.KeepSeparators != 0;
  return rules;
}

} // namespace

std::string FetchLine(const LineReader& reader, std::FILE* file, int32_t size, int32_t& position) {
  if (size <= 0 || position >= size) return {};
  // Each call reads from its own position, yet one call after another finds the stream where the
  // last one left it, so a list is read through the stream's buffer, not a system call per line.
  platform::MoveReadStream(file, position);

  // The cutter's line grows as needed: a long line is kept whole.
  discrules::LineCutter cutter(RulesOf(reader));
  for (; position < size; ++position) {
    const int got = std::getc(file);
    if (got == EOF) continue; // a byte that cannot be read is no byte; size alone ends the data
    if (cutter.Take(char(got))) {
      // The line ends here; the position stays on this carriage return, and so does the stream,
      // so that the next call reads it again without a seek.
      std::ungetc(got, file);
      return cutter.Finish();
    }
  }
  position = size;
  return {};
}

UnendedText DescribeUnended(const LineReader& reader, std::FILE* file, int32_t size,
                            int32_t position) {
  UnendedText found;
  if (size <= 0 || position >= size) return found;
  platform::MoveReadStream(file, position);
  bool comment = false;     // FetchLine's comment mode, which only a carriage return ends
  bool lineComment = false; // a comment on the line as the writer sees it
  bool words = false;       // the line so far holds a character outside blanks and comments
  bool afterReturn = false;
  int32_t parenthesis = -1; // where FetchLine's parenthesis mode began
  bool joined = false;      // a line end fell inside parenthesis mode
  const auto endLine = [&] {
    if (words) ++found.lines;
    words = lineComment = false;
  };
  for (; position < size; ++position) {
    const int got = std::getc(file);
    if (got == EOF) continue;
    const char c = char(got);
    const bool returned = afterReturn;
    afterReturn = c == kCarriageReturn;
    if (c == kCarriageReturn || c == kLineFeed) {
      if (c == kLineFeed && !returned) found.lineFeedsAlone = true;
      if (c == kCarriageReturn) comment = false;
      if (parenthesis >= 0) joined = true;
      if (c == kLineFeed && returned) continue; // the second half of one line end
      endLine();
      continue;
    }
    const bool starts =
        (c == kSlash && !reader.SlashNoComment) || (c == kSemicolon && reader.SemicolonComment);
    if (!lineComment && starts) lineComment = true;
    if (!lineComment && c != ' ' && c != kTab && c != kSlash && c != kSemicolon) words = true;
    if (comment) continue;
    if (starts) comment = true;
    if (c == kOpenParen && parenthesis < 0) parenthesis = position;
    if (c == kCloseParen) parenthesis = -1;
  }
  endLine();
  if (parenthesis >= 0 && joined) found.openParenthesis = parenthesis;
  return found;
}

int32_t LineNumberAt(std::FILE* file, int32_t offset) {
  platform::MoveReadStream(file, 0);
  int32_t line = 1;
  bool afterReturn = false;
  for (int32_t at = 0; at < offset; ++at) {
    const int got = std::getc(file);
    if (got == EOF) break;
    if (got == kCarriageReturn || (got == kLineFeed && !afterReturn)) ++line;
    afterReturn = got == kCarriageReturn;
  }
  return line;
}

} // namespace vellisk
