// Formatting, the scratch buffer, OLE strings and the environment.
#include "gstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "gstring_testing.h"
#include "sys_string.h"

namespace {

using namespace gstring_testing;

// Checks printf-style formatting, the writable buffer, length-prefixed system strings and reading
// of environment variables. Formatted results are compared unit by unit, so high and surrogate
// units are seen exactly as stored. Buffer tests follow the order GetBuffer, write, ReleaseBuffer,
// since the text takes the written units only at the release. System strings belong to the test,
// which frees them with GSysFreeString, and environment tests first set their variables through
// SetVariable.
TEST(GStringFormat, WideConversions) {
  GString s;
  s.Format(GTEXT("%s|%d"), GTEXT("wide"), 42);
  EXPECT_EQ(UnitsOf(s), GTEXT("wide|42"));
  s.Format(GTEXT("%5s|%-5s|%.2s|"), GTEXT("ab"), GTEXT("cd"), GTEXT("xyz"));
  EXPECT_EQ(UnitsOf(s), GTEXT("   ab|cd   |xy|"));
  s.Format(GTEXT("%c%c"), GChar('a'), GChar(0xE9));
  EXPECT_EQ(UnitsOf(s), (Units{'a', 0xE9}));
  // In a wide format %S and %hs take byte strings while %ls takes units. The byte 0xE9 becomes the
  // unit 0xE9: it is widened, not decoded as UTF-8.
  s.Format(GTEXT("%S|%hs|%ls"), "narrow", "h\xE9", GTEXT("long"));
  EXPECT_EQ(UnitsOf(s),
            (Units{'n', 'a', 'r', 'r', 'o', 'w', '|', 'h', 0xE9, '|', 'l', 'o', 'n', 'g'}));
  s.Format(GTEXT("%s\\%s"), GTEXT("folder"), GTEXT("*.txt"));
  EXPECT_EQ(UnitsOf(s), GTEXT("folder\\*.txt"));
  s.Format(GTEXT("%s"), static_cast<const GChar*>(nullptr));
  EXPECT_EQ(UnitsOf(s), GTEXT("(null)"));
  // A surrogate pair followed by 0xFFFF must pass through unit by unit, without being validated or
  // replaced.
  const GChar opaque[] = {0xD83D, 0xDE00, 0xFFFF, 0};
  s.Format(GTEXT("<%s>"), opaque);
  EXPECT_EQ(UnitsOf(s), (Units{'<', 0xD83D, 0xDE00, 0xFFFF, '>'}));
}

TEST(GStringFormat, Numbers) {
  GString s;
  // 3000000000 is above INT_MAX, so %u must read it as unsigned; INT_MIN has no positive
  // counterpart in 32 bits.
  s.Format(GTEXT("%05d|%+d|%x|%X|%o|%u|%d"), 42, 5, 255, 255, 8, 3000000000u, INT_MIN);
  EXPECT_EQ(UnitsOf(s), GTEXT("00042|+5|ff|FF|10|3000000000|-2147483648"));
  // Each * takes an int argument ahead of its value: 4 and 7 give "   7", 3 and 8 give "8  ", and
  // 2 with "abc" gives "ab". %I64d must take a full 64-bit argument, or the ones after it would be
  // misread.
  s.Format(GTEXT("%I64d|%.3f|%%|%*d|%-*d|%.*s"), 1LL << 40, 3.14159, 4, 7, 3, 8, 2, GTEXT("abc"));
  EXPECT_EQ(UnitsOf(s), GTEXT("1099511627776|3.142|%|   7|8  |ab"));
}

TEST(GStringFormat, LongResultsAndZeroUnits) {
  const Units many(10000, 'q');
  GString s;
  // The result has 10002 units and must arrive uncut.
  s.Format(GTEXT("[%s]"), many.c_str());
  EXPECT_EQ(UnitsOf(s), GTEXT("[") + many + GTEXT("]"));
  s.Format(GTEXT("a%cb"), 0); // the string takes the text up to its first zero unit
  EXPECT_EQ(UnitsOf(s), GTEXT("a"));
  // An empty format clears the string, whereas a null one leaves it as it was.
  s.Format(GTEXT(""));
  EXPECT_EQ(UnitsOf(s), Units());
}

TEST(GStringFormat, ArgumentsFromTheStringItself) {
  GString s(GTEXT("own text"));
  // Both arguments point into the text being replaced, so Format has to finish reading them before
  // it drops the old text. The casts pass plain pointers, which is what %s needs in a variable
  // argument list.
  s.Format(GTEXT("%s-%s"), static_cast<const GChar*>(s), static_cast<const GChar*>(s));
  EXPECT_EQ(UnitsOf(s), GTEXT("own text-own text"));
}

TEST(GStringFormat, MissingFormatLeavesTheString) {
  GString s(GTEXT("kept"));
  s.Format(nullptr);
  EXPECT_EQ(UnitsOf(s), GTEXT("kept"));
}

TEST(GStringBuffer, ReleaseTakesTheWrittenUnits) {
  struct Case {
    // -1 takes the text up to the first zero unit in the buffer; the other values are lengths.
    int release;
    Units expected;
  };
  const Case cases[] = {
      {-1, GTEXT("hello")}, {2, GTEXT("he")},
      {7, U("hello#c")}, // an explicit length takes zero units and whatever follows
      {0, Units()},         {20, U("hello#c###")}, // past the requested size: cut to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    GString s(GTEXT("abc"));
    GChar* buffer = s.GetBuffer(10);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(Units(buffer, buffer + 3), GTEXT("abc"));
    // The buffer has one unit more than the 10 requested, and that unit holds a zero.
    EXPECT_EQ(buffer[10], GChar(0));
    const Units written = U("hello#c###");
    // These ten units fill the requested size exactly. With -1 the zero at index 5 ends the text,
    // giving "hello"; a release of 20 is cut to all ten.
    written.copy(buffer, written.size());
    EXPECT_EQ(UnitsOf(s), GTEXT("abc")); // the text changes only on release
    s.ReleaseBuffer(c.release);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
    s.ReleaseBuffer(-1); // no buffer any more: nothing happens
    EXPECT_EQ(UnitsOf(s), c.expected);
  }
}

TEST(GStringBuffer, SizesAndStates) {
  GString s(GTEXT("abcdef"));
  GChar* shorter = s.GetBuffer(2);
  ASSERT_NE(shorter, nullptr);
  // The buffer gets only the first two units and a zero, but the string still holds all six, as
  // the next GetBuffer shows.
  EXPECT_EQ(Units(shorter, shorter + 3), U("ab#"));
  GChar* whole = s.GetBuffer(); // releases the first buffer
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(Units(whole, whole + 7), U("abcdef#"));
  EXPECT_EQ(s.GetBuffer(-1), nullptr);
  s.ReleaseBuffer(3); // the failed GetBuffer left no buffer
  EXPECT_EQ(UnitsOf(s), GTEXT("abcdef"));

  // Empty and assignment leave the buffer in place; the release still applies.
  GChar* buffer = s.GetBuffer(3);
  ASSERT_NE(buffer, nullptr);
  s.Empty();
  s = GTEXT("other");
  buffer[0] = 'X';
  s.ReleaseBuffer(-1);
  // The buffer was filled with "abc" by GetBuffer(3), so the written X gives "Xbc" and the
  // assigned "other" is lost.
  EXPECT_EQ(UnitsOf(s), GTEXT("Xbc"));
}

// Reads the byte count stored in the four bytes before the text, so the pointer must not be null.
// The count leaves out the terminator: four units give 8.
uint32_t RecordedBytes(GSysString text) {
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
  return bytes;
}

TEST(GStringSysString, LayoutHoldsEveryCountedUnit) {
  GString s;
  Fill(s, U("ab#c"));
  GSysString text = s.AllocSysString(0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(RecordedBytes(text), 8u);
  EXPECT_EQ(GSysStringLen(text), 4u);
  EXPECT_EQ(Units(text, text + 5), U("ab#c#"));
  GSysFreeString(text);

  // An empty string still yields an allocated text with a zero count, not a null pointer, and it
  // must be freed too.
  GSysString empty = GString().AllocSysString(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(RecordedBytes(empty), 0u);
  EXPECT_EQ(empty[0], GChar(0));
  GSysFreeString(empty);
}

TEST(GStringSysString, SetReplacesTheTarget) {
  GSysString target = GSysAllocStringLen(GTEXT("old value"), 9);
  ASSERT_NE(target, nullptr);
  const GString s(GTEXT("new"));
  GSysString result = s.SetSysString(&target, 0);
  // The result and the target are the same string, so it is freed once.
  EXPECT_EQ(result, target);
  EXPECT_EQ(GSysStringLen(target), 3u);
  EXPECT_EQ(Units(target, target + 4), U("new#"));
  GSysFreeString(target);
  EXPECT_EQ(s.SetSysString(nullptr, 0), nullptr);
}

TEST(GStringSysString, ReallocationFromTheOldStringItself) {
  GSysString target = GSysAllocStringLen(GTEXT("abcdef"), 6);
  ASSERT_NE(target, nullptr);
  // The source lies inside the block being replaced, so its three units must be copied before the
  // old text is given up.
  ASSERT_EQ(GSysReAllocStringLen(&target, target + 2, 3), 1);
  EXPECT_EQ(Units(target, target + 4), U("cde#"));
  GSysFreeString(target);
  GSysFreeString(nullptr);
  EXPECT_EQ(GSysStringLen(nullptr), 0u);
}

// Sets a variable for the rest of the run; putenv keeps the text, so it is kept alive here.
void SetVariable(const std::string& name, const std::string& value) {
  // A list never moves its elements. In a growing vector, short strings could move together with
  // their characters and leave the environment with dangling pointers.
  static std::list<std::string> assignments;
  assignments.push_back(name + "=" + value);
  // A failed assertion here ends only this helper, not the test that called it.
  ASSERT_EQ(putenv(&assignments.back()[0]), 0);
}

TEST(GStringEnvironment, ValuesOfEverySize) {
  struct Case {
    const char* name;
    size_t length;
  };
  // 4094 units fit the local array; 4095 and longer are read a second time. (Windows keeps
  // values below 32,767 units.)
  const Case cases[] = {{"VELLISK_GS_SHORT", 3},
                        {"VELLISK_GS_4094", 4094},
                        {"VELLISK_GS_4095", 4095},
                        {"VELLISK_GS_5000", 5000},
                        {"VELLISK_GS_LONG", 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value;
    // The repeating alphabet makes a shifted or misjoined part visible, which a single repeated
    // letter would hide.
    for (size_t i = 0; i < c.length; ++i) value += static_cast<char>('a' + i % 26);
    SetVariable(c.name, value);
    GString name(c.name), s;
    EXPECT_EQ(s.GetEnvironmentVariableW(name), 1);
    EXPECT_EQ(UnitsOf(s), UnitsOf(GString(value.c_str())));
  }
}

TEST(GStringEnvironment, MissingAndEmptyGiveZero) {
  SetVariable("VELLISK_GS_EMPTY", "");
  // The old text shows that the call really clears the string. The return value 0 does not tell an
  // empty variable from a missing one.
  GString s(GTEXT("previous"));
  EXPECT_EQ(s.GetEnvironmentVariableW(GTEXT("VELLISK_GS_EMPTY")), 0);
  EXPECT_EQ(UnitsOf(s), Units());
  s = GTEXT("previous");
  EXPECT_EQ(s.GetEnvironmentVariableW(GTEXT("VELLISK_GS_NOT_SET")), 0);
  EXPECT_EQ(UnitsOf(s), Units());
  s = GTEXT("previous");
  EXPECT_EQ(s.GetEnvironmentVariableW(nullptr), 0);
  EXPECT_EQ(UnitsOf(s), Units());
}

} // namespace
