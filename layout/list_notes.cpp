/*
 * Turns what one pass over a file list noted into at most five messages, and into none when
 * nothing was noted. Note counts the lines of a kind but keeps the place and path of the first
 * alone. ReportNotes then looks up line numbers from the stored offsets, so the list must still be
 * open.
 */
#include "layout/list_notes.h"

#include "support/messages.h"

namespace vellisk {

namespace {

constexpr const char* kDroppedFormat = "%d FILE lines did not fit the table of %d entries";
constexpr const char* kDroppedEntriesFormat = "%d ENTRY lines did not fit the table of %d entries";
constexpr const char* kUnreadableFormat =
    "%d FILE lines name no file that can be read and got length 0; the first is on line %d: \"%s\"";
constexpr const char* kTooLargeFormat =
    "%d FILE lines name files of 2 GiB or more, which the table cannot describe, and got length "
    "0; the first is on line %d: \"%s\"";
constexpr const char* kLineFeedsFormat =
    "%d lines of %s were not read: its lines end in a line feed alone, and only a carriage "
    "return ends a line";
constexpr const char* kParenthesisFormat =
    "%d lines of %s were not read: the parenthesis opened on line %d is never closed, so they "
    "were joined into one line that never ends";
constexpr const char* kLastLineFormat = "The last line of %s was not read: it has no line end";

void ReportLengthZero(const char* format, const NotedLines& lines, std::FILE* list) {
  if (lines.count == 0) return;
  ShowAppMessage(format, lines.count, LineNumberAt(list, lines.firstEnd), lines.firstPath.c_str());
}

// A tailStart of -1 means no unfinished data; offset 0 is a real position, hence the tests against
// 0. An open parenthesis is reported ahead of bare line feeds, and the last-line message is what
// remains when neither applies.
void ReportUnended(const ListNotes& notes, const LineReader& reader, std::FILE* list,
                   const char* path, int32_t size) {
  if (notes.tailStart < 0) return;
  const UnendedText tail = DescribeUnended(reader, list, size, notes.tailStart);
  if (tail.lines == 0) return;
  if (tail.openParenthesis >= 0)
    ShowAppMessage(kParenthesisFormat, tail.lines, path, LineNumberAt(list, tail.openParenthesis));
  else if (tail.lineFeedsAlone)
    ShowAppMessage(kLineFeedsFormat, tail.lines, path);
  else
    ShowAppMessage(kLastLineFormat, path);
}

} // namespace

void NotedLines::Note(int32_t lineEnd, const std::string& path) {
  // The old count is tested: the first call sees 0 and stores its line, a third only raises count
  // to 3.
  if (count++ > 0) return;
  firstEnd = lineEnd;
  firstPath = path;
}

void ReportNotes(const ListNotes& notes, const LineReader& reader, std::FILE* list,
                 const char* path, int32_t size) {
  ReportLengthZero(kUnreadableFormat, notes.unreadable, list);
  ReportLengthZero(kTooLargeFormat, notes.tooLarge, list);
  ReportUnended(notes, reader, list, path, size);
  // Both messages share droppedTable, since FILE and ENTRY lines fill the same table.
  if (notes.dropped > 0) ShowAppMessage(kDroppedFormat, notes.dropped, notes.droppedTable);
  if (notes.droppedEntries > 0)
    ShowAppMessage(kDroppedEntriesFormat, notes.droppedEntries, notes.droppedTable);
}

} // namespace vellisk
