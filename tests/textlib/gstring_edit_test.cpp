// Appending, inserting, removing, trimming, replacing and reordering.
#include "gstring.h"

#include <gtest/gtest.h>

#include "gstring_testing.h"

namespace {

using namespace gstring_testing;

// A null pointer, an empty text, the counts 0 and -2 and a run of zero units all leave the string
// as it was, so only ab, cd, ef and three x remain: nine units.
TEST(GStringAppend, TextsStringsAndRepeatedUnits) {
  GString s(GTEXT("ab"));
  s.Append(static_cast<const GChar*>(nullptr));
  s.Append(GTEXT(""));
  s.Append(GTEXT("cd"));
  s.Append(GString("ef\0gh", 5)); // another string's text ends at its zero unit
  s.Append('x', 3);
  s.Append('y', 0);
  s.Append('y', -2);
  s.Append(GChar(0), 4);
  EXPECT_EQ(UnitsOf(s), GTEXT("abcdefxxx"));
  ExpectTerminated(s);
}

// A single zero unit pushed with << is stored and counted, while a whole string added by << or +=
// still stops at its own first zero. That is why "d\0e" adds only d, and the # in the expected
// text is the zero unit given to <<.
TEST(GStringAppend, OperatorsTakeZeroUnitsButNotInnerTexts) {
  GString s(GTEXT("a"));
  (s << GString(GTEXT("b")) << GChar('c')) << GChar(0);
  s += GString("d\0e", 3);
  s += GChar('f');
  EXPECT_EQ(UnitsOf(s), U("abc#df"));
  ExpectTerminated(s);
}

TEST(GStringAppend, OwnTextIsReadBeforeTheStorageMoves) {
  GString s(GTEXT("0123456")); // fills the small buffer exactly
  // The source pointer lies in the string's own buffer, and the 14 units needed do not fit there.
  // If the old units were dropped before being copied, the second half would be read from storage
  // no longer in use.
  s.Append(static_cast<const GChar*>(s));
  EXPECT_EQ(UnitsOf(s), GTEXT("01234560123456"));
  s.Append(s);
  EXPECT_EQ(UnitsOf(s), GTEXT("0123456012345601234560123456"));
  // Each doubling starts from the length before the call: 7, 14, 28, then 56. A source length read
  // again while appending would show here.
  s += s;
  EXPECT_EQ(s.GetLength(), 56);
}

TEST(GStringAppend, GrowthPastTheLargestLengthIsAbsorbedOnlyByAppend) {
  GString s(GTEXT("ab"));
  // 2 + 0x7FFFFFFE is 0x80000000, one more than an int can hold. Append gives up quietly and
  // leaves the text alone, while SetLength reports a length error, also with the text unchanged.
  s.Append('x', 0x7FFFFFFE);
  EXPECT_EQ(UnitsOf(s), GTEXT("ab"));
  ExpectLengthError([&] { s.SetLength(0x7FFFFFFF); });
  EXPECT_EQ(UnitsOf(s), GTEXT("ab"));
}

TEST(GStringInsert, Unit) {
  struct Case {
    int index;
    GChar ch;
    Units expected;
  };
  // An index below 0 counts as 0, and one at or past the end means append. A zero unit is dropped
  // when it would be appended (indices 2 and 9) but stored when it lands before an existing unit
  // (indices 0 and 1), so the same argument can give length 2 or 3.
  const Case cases[] = {
      {-5, 'x', GTEXT("xab")}, {0, 'x', GTEXT("xab")}, {1, 'x', GTEXT("axb")},
      {2, 'x', GTEXT("abx")},  {9, 'x', GTEXT("abx")}, {9, 0, GTEXT("ab")},
      {2, 0, GTEXT("ab")},     {0, 0, U("#ab")},       {1, 0, U("a#b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GString s(GTEXT("ab"));
    EXPECT_EQ(s.Insert(c.index, c.ch), static_cast<int>(c.expected.size()));
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
}

TEST(GStringInsert, Text) {
  struct Case {
    int index;
    const GChar* text;
    Units expected;
  };
  // A null or empty text inserts nothing, yet the call still returns the current length. The
  // ten-digit row makes the string outgrow its small buffer in the middle of an insertion.
  const Case cases[] = {
      {1, nullptr, GTEXT("ab")},       {1, GTEXT("XY"), GTEXT("aXYb")},
      {0, GTEXT("XY"), GTEXT("XYab")}, {-3, GTEXT("XY"), GTEXT("XYab")},
      {2, GTEXT("XY"), GTEXT("abXY")}, {7, GTEXT("XY"), GTEXT("abXY")},
      {1, GTEXT(""), GTEXT("ab")},     {1, GTEXT("0123456789"), GTEXT("a0123456789b")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    GString s(GTEXT("ab"));
    EXPECT_EQ(s.Insert(c.index, c.text), static_cast<int>(c.expected.size()));
    EXPECT_EQ(UnitsOf(s), c.expected);
  }
  GString own(GTEXT("abcdef"));
  // The source is the tail "bcdef" of the string itself, and the insertion point lies inside it.
  // Opening the gap at 3 first would shift part of the source, so the expected text is abc + bcdef
  // + def, as read before anything moves.
  own.Insert(3, static_cast<const GChar*>(own) + 1);
  EXPECT_EQ(UnitsOf(own), GTEXT("abcbcdefdef"));
}

TEST(GStringDelete, RangesInsideAndOutside) {
  struct Case {
    int index, count;
    Units expected;
  };
  // A count of -1 means everything from the index on. Index 6, equal to the length, is valid but
  // has nothing to delete, and the return value is the length left, not the number removed.
  const Case cases[] = {
      {1, -1, GTEXT("a")},
      {1, 2, GTEXT("adef")},
      {0, 6, GTEXT("")},
      {6, 0, GTEXT("abcdef")},
      {0, 0, GTEXT("abcdef")},
      {5, 1, GTEXT("abcde")},
      // Outside the range: a count past the end removes the rest, a bad index nothing.
      {2, 100, GTEXT("ab")},
      {-1, 2, GTEXT("abcdef")},
      {7, 1, GTEXT("abcdef")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.count);
    GString s(GTEXT("abcdef"));
    EXPECT_EQ(s.Delete(c.index, c.count), static_cast<int>(c.expected.size()));
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
  // Deletion works on the counted length and does not apply the zero stop: taking a from a#bc
  // leaves three units that begin with a zero.
  GString zero("a\0bc", 4);
  zero.Delete(0, 1);
  EXPECT_EQ(UnitsOf(zero), U("#bc"));
}

TEST(GStringRemove, CountsWhatTheZeroStopCutsOffToo) {
  struct Case {
    Units text;
    GChar ch;
    Units expected;
    int removed;
  };
  // The result is the old length minus the new one, measured after the text has been cut at its
  // first zero. In a#ba there is no x, yet 4 units become 1, so 3 is returned. Removing the zeros
  // themselves from a#b# leaves nothing to cut, and the count is 2.
  const Case cases[] = {
      {GTEXT("banana"), 'a', GTEXT("bnn"), 3}, {GTEXT("banana"), 'x', GTEXT("banana"), 0},
      {GTEXT(""), 'a', GTEXT(""), 0},          {U("a#ba"), 'x', GTEXT("a"), 3},
      {U("a#b#"), 0, GTEXT("ab"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    GString s;
    Fill(s, c.text);
    EXPECT_EQ(s.Remove(c.ch), c.removed);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
}

TEST(GStringTrim, WhiteSpace) {
  struct Case {
    Units text;
    Units left, right;
  };
  // The literals with \x0C are split because a hex escape takes in all hex digits that follow, so
  // "\x0Cab" would be read as one escape instead of a form feed and two letters.
  const Case cases[] = {
      {GTEXT("ab \t\r\n"), GTEXT("ab \t\r\n"), GTEXT("ab")},
      {GTEXT(" \x0B\x0C"
             "ab "),
       GTEXT("ab "),
       GTEXT(" \x0B\x0C"
             "ab")},
      {Units{0x00A0, 0x3000}, Units(), Units()},
      {Units{0x2000, 'a', 0x200A, 0x205F}, Units{'a', 0x200A, 0x205F}, Units{0x2000, 'a'}},
      {Units{0x1680, 0x2028, 0x2029, 0x202F}, Units(), Units()},
      // Units that are not white space here: NEL, a zero-width space, 0xFFFF.
      {Units{0x0085, 'a'}, Units{0x0085, 'a'}, Units{0x0085, 'a'}},
      {Units{0x200B, 'a', 0xFFFF}, Units{0x200B, 'a', 0xFFFF}, Units{0x200B, 'a', 0xFFFF}},
      {GTEXT("   "), Units(), Units()},
      {Units(), Units(), Units()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    GString left, right;
    Fill(left, c.text);
    Fill(right, c.text);
    left.TrimLeft();
    right.TrimRight();
    EXPECT_EQ(UnitsOf(left), c.left);
    EXPECT_EQ(UnitsOf(right), c.right);
    ExpectTerminated(left);
    ExpectTerminated(right);
  }
}

TEST(GStringTrim, RunsOfOneUnit) {
  GString left(GTEXT("xxabxx")), right(GTEXT("xxabxx")), all(GTEXT("xxx"));
  left.TrimLeft('x');
  right.TrimRight('x');
  all.TrimRight('x');
  EXPECT_EQ(UnitsOf(left), GTEXT("abxx"));
  EXPECT_EQ(UnitsOf(right), GTEXT("xxab"));
  EXPECT_EQ(UnitsOf(all), Units());
  GString zeros;
  // Trimming zero units strips only the leading run. The two at the end stay and are counted, so
  // trimming applies no zero stop.
  Fill(zeros, U("##a##"));
  zeros.TrimLeft(GChar(0));
  EXPECT_EQ(UnitsOf(zeros), U("a##"));
}

TEST(GStringSetLength, ShortensByTheZeroStopAndPadsWithSpaces) {
  struct Case {
    Units text;
    int n;
    Units expected;
  };
  // Shortening takes the first n units and then cuts at a zero: a#bc to 3 gives a#b, then a. A
  // negative n skips the first step but still cuts. At the same length or longer nothing is cut,
  // so a#bc with 6 keeps its zero and gains two spaces.
  const Case cases[] = {
      {GTEXT("ab"), 5, GTEXT("ab   ")}, {GTEXT("ab"), -3, GTEXT("ab")},
      {GTEXT("abcd"), 2, GTEXT("ab")},  {GTEXT("ab"), 2, GTEXT("ab")},
      {GTEXT("abcd"), 0, GTEXT("")},    {U("a#bc"), 3, GTEXT("a")},
      {U("a#bc"), -1, GTEXT("a")},      {U("a#bc"), 4, U("a#bc")},
      {U("a#bc"), 6, U("a#bc  ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    GString s;
    Fill(s, c.text);
    s.SetLength(c.n);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
}

TEST(GStringReplace, Units) {
  GString s;
  Fill(s, U("a#ab"));
  EXPECT_EQ(s.Replace(GChar('a'), GChar('z')), 2);
  EXPECT_EQ(UnitsOf(s), U("z#zb"));
  EXPECT_EQ(s.Replace(GChar(0), GChar('-')), 1);
  EXPECT_EQ(UnitsOf(s), GTEXT("z-zb"));
  GString empty;
  EXPECT_EQ(empty.Replace(GChar('a'), GChar('b')), 0);
}

TEST(GStringReplace, Texts) {
  struct Case {
    Units text;
    const GChar* from;
    const GChar* to;
    Units expected;
    int count;
  };
  // Matches are taken from the left without overlap, and replaced text is not searched again: aaa
  // gives b and a leftover a, and a to aa ends after two matches. A null or empty search text
  // matches nothing, while a null replacement deletes. In aXb#cX the second X lies behind the
  // zero, so only one match is counted.
  const Case cases[] = {
      {GTEXT("aXa"), GTEXT("a"), GTEXT("aa"), GTEXT("aaXaa"), 2},
      {GTEXT("axbx"), GTEXT("x"), nullptr, GTEXT("ab"), 2},
      {GTEXT("aaaa"), GTEXT("aa"), GTEXT("b"), GTEXT("bb"), 2},
      {GTEXT("aaa"), GTEXT("aa"), GTEXT("b"), GTEXT("ba"), 1},
      {GTEXT("abc"), GTEXT("abc"), GTEXT(""), GTEXT(""), 1},
      {GTEXT("abc"), GTEXT("x"), GTEXT("y"), GTEXT("abc"), 0},
      {GTEXT("abc"), GTEXT(""), GTEXT("y"), GTEXT("abc"), 0},
      {GTEXT("abc"), nullptr, GTEXT("y"), GTEXT("abc"), 0},
      {GTEXT("ab"), GTEXT("abc"), GTEXT("y"), GTEXT("ab"), 0},
      {GTEXT("xyz"), GTEXT("y"), GTEXT("a long replacement text"),
       GTEXT("xa long replacement textz"), 1},
      // No match leaves inner zero units; a match rebuilds the text by the zero-stop rule:
      // the part before the first match and the rest after it each end at a zero unit.
      {U("a#bc"), GTEXT("x"), GTEXT("y"), U("a#bc"), 0},
      {U("a#bXc"), GTEXT("X"), GTEXT("Y"), GTEXT("aYc"), 1},
      {U("aXb#cX"), GTEXT("X"), GTEXT("Y"), GTEXT("aYb"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    GString s;
    Fill(s, c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
}

TEST(GStringReplace, ArgumentsInsideTheStringAreReadFirst) {
  Units text;
  for (int i = 0; i < 20; ++i) text += GTEXT("abc");
  GString s;
  Fill(s, text);
  const GChar* own = s;
  // Every "c" becomes "abc", both taken from the string's own storage.
  EXPECT_EQ(s.Replace(own + text.size() - 1, own + text.size() - 3), 20);
  Units expected;
  for (int i = 0; i < 20; ++i) expected += GTEXT("ababc");
  EXPECT_EQ(UnitsOf(s), expected);
}

TEST(GStringCase, OnlyAsciiLettersChange) {
  const Units mixed{'s', 't', 'r', 'a', 0x00DF, 'e', ' ', 0x00E9, 'Z', 0x0101};
  GString upper, lower;
  Fill(upper, mixed);
  Fill(lower, mixed);
  upper.MakeUpper();
  lower.MakeLower();
  EXPECT_EQ(UnitsOf(upper), (Units{'S', 'T', 'R', 'A', 0x00DF, 'E', ' ', 0x00E9, 'Z', 0x0101}));
  EXPECT_EQ(UnitsOf(lower), (Units{'s', 't', 'r', 'a', 0x00DF, 'e', ' ', 0x00E9, 'z', 0x0101}));
  // Case conversion cuts the text at its first zero unit, whereas reversing, tested below, keeps
  // inner zeros and only moves them.
  GString zero;
  Fill(zero, U("ab#c"));
  zero.MakeUpper();
  EXPECT_EQ(UnitsOf(zero), GTEXT("AB"));
}

TEST(GStringReverse, WholeCountedText) {
  struct Case {
    Units text, expected;
  };
  const Case cases[] = {
      {GTEXT("abc"), GTEXT("cba")},
      {GTEXT("a"), GTEXT("a")},
      {GTEXT(""), GTEXT("")},
      {U("a#b"), U("b#a")},
      {Units{0xD83D, 0xDE00}, Units{0xDE00, 0xD83D}}, // units are opaque: pairs are not kept
  };
  for (const Case& c : cases) {
    GString s;
    Fill(s, c.text);
    s.MakeReverse();
    EXPECT_EQ(UnitsOf(s), c.expected);
  }
}

} // namespace
