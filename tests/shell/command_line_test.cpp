/*
 * Checks that CommandTail drops the program name and the blanks after it, yet keeps blanks at the
 * end.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

TEST(CommandLine, TextAfterTheProgramName) {
  // In the control-character row the literal is split before BASE, because B is a hex digit and
  // would extend the \x1f escape.
  struct Case {
    const char* full;
    const char* tail;
  } cases[] = {
      {"vellisk.exe", ""},
      {"vellisk.exe   \t ", ""},
      {"vellisk.exe X", "X"},
      {"vellisk.exe  AREA NA  ", "AREA NA  "},
      {"\"C:\\Program Files\\vellisk.exe\" BUILD", "BUILD"},
      {"\"C:\\Program Files\\vellisk.exe\"", ""},
      {"C:\\a\"b c\"d.exe HOL x", "HOL x"}, // quotes switch inside the name too
      {"vellisk.exe\t\x01\x1f"
       "BASE 23",
       "BASE 23"},
      {"vellisk.exe\nBUILD", "BUILD"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.full);
    EXPECT_EQ(CommandTail(c.full), c.tail);
  }
}

} // namespace
} // namespace vellisk
