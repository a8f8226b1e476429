// Searching, comparison and extraction.
#include "gstring.h"

#include <gtest/gtest.h>

#include "gstring_testing.h"

namespace {

using namespace gstring_testing;

// Runs GString's searches, comparisons and extractions against tables of texts and expected
// results. Rows enter a string through Fill, which keeps inner zero units, and U spells such a
// unit as '#'. These rows separate the operations that use the whole counted length from those
// that stop at a zero unit. In the Find tables a negative marker picks the overload without a
// start, and extracted strings are read back with UnitsOf so that inner zeros are compared too.
TEST(GStringFind, Unit) {
  struct Case {
    Units text;
    GChar ch;
    int start; // -1: the form without a start
    int expected;
  };
  const Case cases[] = {
      {GTEXT("abcb"), 'b', -1, 1},
      {GTEXT("abcb"), 'z', -1, -1},
      {U("a#b"), 0, -1, 1},
      {U("a#b"), 'b', -1, 2},
      {GTEXT("abcb"), 'b', 0, 1},
      {GTEXT("abcb"), 'b', 2, 3},
      {GTEXT("abcb"), 'b', 4, -1},
      {GTEXT("abcb"), 'b', 9, -1},
      {GTEXT(""), 'b', 0, -1},
      // From a start past 0 the search ends at the next zero unit.
      {U("ab#b"), 'b', 2, -1},
      {U("ab#b"), 'b', 3, 3},
      {U("ab#b"), 0, 1, -1},
      {U("a#b"), 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " " << c.start);
    GString s;
    Fill(s, c.text);
    EXPECT_EQ(c.start < 0 ? s.Find(c.ch) : s.Find(c.ch, c.start), c.expected);
  }
  const GString s(GTEXT("abc"));
  // The table cannot hold this case, because -1 there selects the other overload. A negative start
  // throws when searching for a unit, whereas the text form below just returns -1.
  ExpectPositionError([&] { s.Find(GChar('b'), -1); });
}

TEST(GStringFind, Text) {
  struct Case {
    Units text;
    const GChar* needle;
    // The marker is -2 because -1 is itself a tested start: finding "b" in "abc" from -1 must give
    // -1 and not throw.
    int start; // -2: the form without a start
    int expected;
  };
  const Case cases[] = {
      {GTEXT("abcbc"), GTEXT("bc"), -2, 1},  {GTEXT("abcbc"), GTEXT("bc"), 2, 3},
      {GTEXT("abcbc"), GTEXT("bc"), 4, -1},  {GTEXT("abcbc"), GTEXT("cbc"), 2, 2},
      {GTEXT("abc"), GTEXT("abcd"), -2, -1}, {GTEXT("abc"), GTEXT(""), -2, 0},
      {GTEXT(""), GTEXT(""), -2, 0},         {GTEXT("abc"), GTEXT(""), 2, 2},
      {GTEXT("abc"), GTEXT(""), 3, 3},       {GTEXT("abc"), GTEXT(""), 4, -1},
      {GTEXT("abc"), GTEXT("b"), -1, -1},    {GTEXT("abc"), GTEXT("b"), 9, -1},
      {GTEXT("abc"), nullptr, -2, -1},       {GTEXT("abc"), nullptr, 0, -1},
      {U("a#bc"), GTEXT("bc"), -2, 2}, // the whole counted text is searched
      {GTEXT("aab"), GTEXT("ab"), -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " " << c.start);
    GString s;
    Fill(s, c.text);
    EXPECT_EQ(c.start == -2 ? s.Find(c.needle) : s.Find(c.needle, c.start), c.expected);
  }
}

TEST(GStringFind, TextAtEveryPositionOfALongerString) {
  // Units around the first one of the needle, and with the high bit set, so that a search
  // that looks at several units at once meets near misses in every lane.
  const GChar firsts[] = {'a', 0x0001, 0x8000, 0xFFFF};
  for (GChar first : firsts) {
    const Units needle{first, GChar(first ^ 0x5A5A), first};
    // For 'a' (0x61) the needle is 0x61, 0x5A3B, 0x61 and the fillers are 0x60, 0x62, 0x8061,
    // 0x61, 0. The cast wraps 0xFFFF + 1 to 0. No filler equals the needle's middle unit, so the
    // needle occurs only where it is placed.
    const Units fillers{GChar(first - 1), GChar(first + 1), GChar(first ^ 0x8000), first, 0};
    for (int length = 3; length <= 21; ++length) {
      // The last position is length - 3, where the needle touches the end of the text and reading
      // past it would go wrong.
      for (int at = 0; at + 3 <= length; ++at) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << int(first) << std::dec << " " << length << " " << at);
        Units text(length, 0);
        for (int i = 0; i < length; ++i) text[i] = fillers[i % fillers.size()];
        text.replace(at, 3, needle);
        GString s;
        Fill(s, text);
        // From length 8 on, a zero filler at index 4 can precede the needle, so this also shows
        // that the search crosses zero units.
        ASSERT_EQ(s.Find(needle.c_str()), static_cast<int>(text.find(needle)));
        ASSERT_EQ(s.Find(needle.c_str(), at), at);
        // Past its only occurrence the needle is gone: the standard find returns npos, which
        // converts to the -1 that Find reports.
        ASSERT_EQ(s.Find(needle.c_str(), at + 1), static_cast<int>(text.find(needle, at + 1)));
      }
    }
  }
}

TEST(GStringFind, OneOfAndReverse) {
  GString s;
  Fill(s, U("ab#cb"));
  // The 'c' lies behind the zero unit at index 2, so the counted text is searched and not just
  // "ab".
  EXPECT_EQ(s.FindOneOf(GTEXT("xc")), 3);
  EXPECT_EQ(s.FindOneOf(GTEXT("xyz")), -1);
  EXPECT_EQ(s.FindOneOf(GTEXT("")), -1);
  EXPECT_EQ(s.FindOneOf(nullptr), -1);
  EXPECT_EQ(s.ReverseFind('b'), 4);
  // Finds the inner zero at 2, not the terminator at 5, which is outside the counted text.
  EXPECT_EQ(s.ReverseFind(0), 2);
  EXPECT_EQ(s.ReverseFind('z'), -1);
  EXPECT_EQ(GString().ReverseFind('a'), -1);
}

TEST(GStringCompare, ThreeKinds) {
  struct Case {
    Units text;
    const GChar* other;
    // Compare and Collate give -1, 0 or 1. CompareNoCase gives the difference of the first unequal
    // units after folding: "abc" against "ab" is 'c' - 0, and "abc" against "ABD" is 'c' - 'd' =
    // -1. A null other gives 1 in all three.
    int compare, noCase, collate;
  };
  // 0xC9 is the capital of 0xE9, yet the row with both expects 0xC9 - 0xE9 = -32 and not 0, since
  // the pair lies outside A-Z.
  const GChar e9[] = {0xE9, 0};
  // With signed 16-bit units 0xFFFF would be -1 and sort before 'a'; unsigned, the difference is
  // 97 - 65535 = -65438.
  const GChar high[] = {0xFFFF, 0};
  const Case cases[] = {
      {GTEXT("abc"), GTEXT("abc"), 0, 0, 0},
      {GTEXT("abc"), GTEXT("ab"), 1, 'c', 1},
      {GTEXT("ab"), GTEXT("abc"), -1, -'c', -1},
      {GTEXT("abc"), GTEXT("ABD"), 1, -1, 1},
      {GTEXT("a"), GTEXT("c"), -1, -2, -1},
      {GTEXT("ABC"), GTEXT("abc"), -1, 0, -1},
      {GTEXT("abc"), nullptr, 1, 1, 1},
      // Units compare as unsigned 16-bit values, and only A-Z fold.
      {Units(1, 0xE9), GTEXT("a"), 1, 0xE9 - 'a', 1},
      {Units(1, 0xC9), e9, -1, 0xC9 - 0xE9, -1},
      {GTEXT("a"), high, -1, 'a' - 0xFFFF, -1},
      {GTEXT(""), GTEXT(""), 0, 0, 0},
      // Compare reads this string's whole counted text; the others stop at its zero unit.
      {U("a#b"), GTEXT("a"), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    GString s;
    Fill(s, c.text);
    EXPECT_EQ(s.Compare(c.other), c.compare);
    EXPECT_EQ(s.CompareNoCase(c.other), c.noCase);
    EXPECT_EQ(s.Collate(c.other), c.collate);
  }
}

TEST(GStringExtract, LeftMidRight) {
  const GString abc(GTEXT("abc"));
  // A negative count means the whole text for Left, and the rest of the text for Mid, but Right
  // throws on it.
  EXPECT_EQ(UnitsOf(abc.Left(-1)), GTEXT("abc"));
  EXPECT_EQ(UnitsOf(abc.Left(0)), GTEXT(""));
  EXPECT_EQ(UnitsOf(abc.Left(2)), GTEXT("ab"));
  EXPECT_EQ(UnitsOf(abc.Left(10)), GTEXT("abc"));
  EXPECT_EQ(UnitsOf(abc.Right(10)), GTEXT("abc"));
  EXPECT_EQ(UnitsOf(abc.Right(2)), GTEXT("bc"));
  EXPECT_EQ(UnitsOf(abc.Right(0)), GTEXT(""));
  // A start equal to the length is valid and gives an empty text; one further, Mid(4), is a
  // position error.
  EXPECT_EQ(UnitsOf(abc.Mid(3)), GTEXT(""));
  EXPECT_EQ(UnitsOf(abc.Mid(1)), GTEXT("bc"));
  EXPECT_EQ(UnitsOf(abc.Mid(1, -1)), GTEXT("bc"));
  EXPECT_EQ(UnitsOf(abc.Mid(1, 1)), GTEXT("b"));
  EXPECT_EQ(UnitsOf(abc.Mid(1, 10)), GTEXT("bc"));
  EXPECT_EQ(UnitsOf(abc.Mid(3, 1)), GTEXT(""));
  ExpectPositionError([&] { abc.Right(-1); });
  ExpectPositionError([&] { abc.Mid(4); });
  ExpectPositionError([&] { abc.Mid(-1); });
  ExpectPositionError([&] { abc.Mid(4, 1); });
  ExpectPositionError([&] { abc.Mid(-1, 1); });
  EXPECT_EQ(UnitsOf(abc), GTEXT("abc"));
}

TEST(GStringExtract, InnerZeroUnits) {
  GString s;
  Fill(s, U("ab#cd"));
  EXPECT_EQ(UnitsOf(s.Left(4)), U("ab#c"));
  // The negative count takes the counted length, so "cd" behind the zero unit is kept.
  EXPECT_EQ(UnitsOf(s.Left(-1)), U("ab#cd"));
  EXPECT_EQ(UnitsOf(s.Right(4)), U("b#cd"));
  EXPECT_EQ(UnitsOf(s.Mid(1, 3)), U("b#c"));
  // Mid with only a start is taken by the zero-stop rule, also from position 0.
  EXPECT_EQ(UnitsOf(s.Mid(0)), GTEXT("ab"));
  EXPECT_EQ(UnitsOf(s.Mid(3)), GTEXT("cd"));
}

TEST(GStringExtract, Spans) {
  struct Case {
    Units text;
    const GChar* set;
    // Each is the longest run from the start: units in the set, or units outside it. "aabbcab"
    // with "ab" gives "aabb", as the run ends at 'c'. An empty set excludes nothing and keeps
    // "abc", but a null set gives an empty text both ways. A zero unit ends either run.
    Units including, excluding;
  };
  const Case cases[] = {
      {GTEXT("aabbcab"), GTEXT("ab"), GTEXT("aabb"), GTEXT("")},
      {GTEXT("abc,def"), GTEXT(","), GTEXT(""), GTEXT("abc")},
      {GTEXT("abc"), GTEXT(""), GTEXT(""), GTEXT("abc")},
      {GTEXT("abc"), nullptr, GTEXT(""), GTEXT("")},
      {GTEXT(""), GTEXT("a"), GTEXT(""), GTEXT("")},
      {U("ab#ab"), GTEXT("ab"), GTEXT("ab"), GTEXT("")},
      {U("ab#cd"), GTEXT(","), GTEXT(""), GTEXT("ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    GString s;
    Fill(s, c.text);
    EXPECT_EQ(UnitsOf(s.SpanIncluding(c.set)), c.including);
    EXPECT_EQ(UnitsOf(s.SpanExcluding(c.set)), c.excluding);
  }
}

} // namespace
