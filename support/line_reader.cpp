#include "support/line_reader.h"

#include "platform/files.h"

namespace vellisk {

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kTab = 9;
constexpr char kOpenParen = 40;
constexpr char kCloseParen = 41;
constexpr char kComma = 44;
constexpr char kSlash = 47;
constexpr char kColon = 58;
constexpr char kSemicolon = 59;

void SeparatorPass(const LineReader& reader, std::string& line) {
  if (reader.KeepSeparators) return;
  for (char& c : line) {
    if (c == kTab || c == kOpenParen || c == kCloseParen || c == kComma || c == kSemicolon ||
        (c == kColon && reader.ColonAsSpace))
      c = ' ';
  }
}

} // namespace

std::string FetchLine(const LineReader& reader, std::FILE* file, int32_t size, int32_t& position) {
  if (size <= 0 || position >= size) return {};
  // Each call reads from its own position, yet one call after another finds the stream where the
  // last one left it, so a list is read through the stream's buffer, not a system call per line.
  platform::MoveReadStream(file, position);

  std::string line; // grows as needed: a long line is kept whole
  bool comment = false;
  bool parenthesis = false;
  for (; position < size; ++position) {
    const int got = std::getc(file);
    if (got == EOF) continue; // a byte that cannot be read is no byte; size alone ends the data
    const char c = char(got);
    if (c == kCarriageReturn) {
      comment = false;
      if (line.empty() || parenthesis) continue;
      // The line ends here; the position stays on this carriage return, and so does the stream,
      // so that the next call reads it again without a seek.
      std::ungetc(got, file);
      SeparatorPass(reader, line);
      return line;
    }
    if (comment) continue;
    switch (c) {
    case kTab:
      if (reader.TabAsSpace) line += ' ';
      break;
    case kLineFeed: break;
    case kOpenParen:
      line += c;
      parenthesis = true;
      break;
    case kCloseParen:
      line += c;
      parenthesis = false;
      break;
    case kSlash:
      if (!reader.SlashNoComment) comment = true;
      break;
    case kSemicolon:
      if (reader.SemicolonComment) comment = true;
      break;
    default: line += c;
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
