// The lines of a file list as both the program and buildcd cut them.
#include "discrules/list_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellisk::discrules {
namespace {

// Take says when a character completes a line and Finish hands that line over, so one cutter
// serves the whole text. Characters still held at the end are not collected.
std::vector<std::string> Cut(const LineRules& rules, const std::string& text) {
  std::vector<std::string> lines;
  LineCutter cutter(rules);
  for (const char c : text)
    if (cutter.Take(c)) lines.push_back(cutter.Finish());
  return lines;
}

TEST(LineCutter, EachOptionChangesOnlyWhatItNames) {
  const LineRules none{};
  // Each copy switches on one rule, so a text run under it and under none shows what that rule
  // alone changes.
  LineRules slash = none, semicolon = none, tab = none, colon = none, keep = none;
  slash.slashNoComment = true;
  semicolon.semicolonComment = true;
  tab.tabAsSpace = true;
  colon.colonAsSpace = true;
  keep.keepSeparators = true;
  // A carriage return inside an open parenthesis ends nothing, so A(, B) and C come out as two
  // lines. Without keepSeparators each parenthesis and comma turns into a blank: F(A,B):C gives F,
  // A, B and :C with one blank between them.
  const struct {
    const char* name;
    LineRules rules;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a slash begins a comment", none, "A/B\rC\r", {"A", "C"}},
      {"a slash is only dropped", slash, "A/B\rC\r", {"AB", "C"}},
      {"a semicolon is dropped", none, "A;B\r", {"AB"}},
      {"a semicolon begins a comment", semicolon, "A;B\rC\r", {"A", "C"}},
      {"a tab is dropped, then nothing to separate", none, "A\tB\r", {"AB"}},
      {"a tab is a blank", tab, "A\tB\r", {"A B"}},
      {"a colon stays", none, "00:24:00\r", {"00:24:00"}},
      {"a colon is a blank", colon, "00:24:00\r", {"00 24 00"}},
      {"separators become blanks", none, "F(A,B):C\r", {"F A B :C"}},
      {"separators stay", keep, "F(A,B)\r", {"F(A,B)"}},
      {"line feeds are dropped", none, "A\r\nB\r\n", {"A", "B"}},
      {"line feeds alone end nothing", none, "A\nB\n", {}},
      {"empty lines are no lines", none, "\r\r\rA\r\r", {"A"}},
      {"text after the last carriage return is never a line", none, "A\rB", {"A"}},
      {"a parenthesis joins lines", keep, "A(\rB)\rC\r", {"A(B)", "C"}},
      {"a comment ends at the carriage return only", semicolon, "A;x\ny\rB\r", {"A", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cut(c.rules, c.text), c.lines);
  }
}

TEST(SplitListText, GivesEachLineItsWordsAndTheLineItBeganOn) {
  const std::string text = "; a list\r\n"                  // 1: a comment alone
                           "HOL SLUS00747 extra words\r\n" // 2
                           "\tDIR 3\r\n"                   // 3: a tab is a blank, so no keyword
                           "DIR 3 \".\\disc\\A B\" ; named\r\n" // 4
                           "FILE (.\\disc\\\r\nPART.BIN)\r\n"   // 5-6: one line
                           "SADR 22/\r\n"                       // 7: the slash is dropped
                           "EXE .\\disc\\SLUS_007.47";          // 8: no line end
  const std::vector<ListLine> lines = SplitListText(text);
  // The comment alone and the text without a line end yield no entry, so 1 and 8 are absent. The
  // FILE entry spans two lines and carries the number of the first. Words after the third, such as
  // the one behind extra, are dropped.
  const struct {
    int line;
    const char* keyword;
    const char* argument;
    const char* place;
  } expected[] = {
      {2, "HOL", "SLUS00747", "extra"},
      {3, "", "DIR", "3"},
      {4, "DIR", "3", ".\\disc\\A B"},
      {5, "FILE", "(.\\disc\\PART.BIN)", ""},
      {7, "SADR", "22", ""},
  };
  // Stops on a wrong count, since the loop indexes expected by the size of lines.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].line);
    EXPECT_EQ(lines[i].line, expected[i].line);
    EXPECT_EQ(lines[i].keyword, expected[i].keyword);
    EXPECT_EQ(lines[i].argument, expected[i].argument);
    EXPECT_EQ(lines[i].place, expected[i].place);
  }
}

TEST(WordsOfLine, QuotesGroupAndBackslashesEscapeOnlyBeforeAQuote) {
  // Backslashes in a path stay as they are. Before a quote each pair gives one backslash, and an
  // odd one left over makes the quote a plain character: three and a quote give one backslash and
  // a quote, no group opens, and the next blank ends the word, which leaves c as the place.
  const struct {
    const char* text;
    const char* keyword;
    const char* argument;
    const char* place;
  } cases[] = {
      {"", "", "", ""},
      {"FILE", "FILE", "", ""},
      {"FILE .\\disc\\A.BIN", "FILE", ".\\disc\\A.BIN", ""},
      {"FILE \"C:\\My Game\\A.BIN\"", "FILE", "C:\\My Game\\A.BIN", ""},
      {"FILE a\\\\\\\"b c", "FILE", "a\\\"b", "c"},
      {"\"HOL X\" Y", "HOL X", "Y", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ListLine line = WordsOfLine(c.text);
    EXPECT_EQ(line.keyword, c.keyword);
    EXPECT_EQ(line.argument, c.argument);
    EXPECT_EQ(line.place, c.place);
  }
}

} // namespace
} // namespace vellisk::discrules
