// Construction, assignment, Copy, Set and access.
#include "gstring.h"

#include <gtest/gtest.h>

#include "gstring_testing.h"

namespace {

using namespace gstring_testing;

// Checks how GString takes in text from bytes, units, other strings and four encodings, and how
// single units are read and written. The sources differ in their treatment of zero units: counted
// bytes keep them, counted units skip them, and copying another string stops at the first. Cases
// that must end empty often start from an earlier text, so that leftovers would show.
// ExpectTerminated then checks the zero unit behind the counted text.
TEST(GStringConstruct, FromBytesWidensEachByteToTheSameValue) {
  struct Case {
    const char* bytes;
    int count; // -1: the constructor without a count
    Units expected;
  };
  const Case cases[] = {
      {"abc", -1, GTEXT("abc")},
      {"\xE9", -1, Units(1, 0x00E9)},
      {"\xE9", 1, Units(1, 0x00E9)},
      // High bytes must not be sign-extended into 0xFFxx units.
      {"\x80\xFF\x7F", -1, Units{0x0080, 0x00FF, 0x007F}},
      {"ab\0cd", 5, U("ab#cd")},
      {"abc", 0, Units()},
      {"abcdef", 3, GTEXT("abc")},
      {nullptr, -1, Units()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // A count of 0 has to reach the counted constructor, so only negative values select the other
    // one.
    GString s = c.count < 0 ? GString(c.bytes) : GString(c.bytes, c.count);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
  const unsigned char raw[] = {0x41, 0xE9, 0};
  EXPECT_EQ(UnitsOf(GString(raw)), (Units{0x41, 0xE9}));
}

TEST(GStringConstruct, FromUnitsSkipsZeroUnitsWithinTheCount) {
  const GChar ab0cd[] = {'a', 'b', 0, 'c', 'd', 0};
  // The count of 5 covers the zero at index 2, which is dropped without ending the copy: four
  // units remain. Without a count the same zero ends the text at "ab".
  EXPECT_EQ(UnitsOf(GString(ab0cd, 5)), GTEXT("abcd"));
  EXPECT_EQ(UnitsOf(GString(ab0cd)), GTEXT("ab"));
  EXPECT_EQ(UnitsOf(GString(ab0cd, 0)), Units());
  // The cast chooses the constructor from units; a bare nullptr would fit several pointer types
  // equally well.
  EXPECT_EQ(UnitsOf(GString(static_cast<const GChar*>(nullptr))), Units());
}

TEST(GStringConstruct, CopiesStopAtTheFirstZeroUnit) {
  const GString withZero("ab\0cd", 5);
  // The source is built from bytes because that keeps the zero. If it did not hold five units, the
  // copies below would prove nothing.
  ASSERT_EQ(withZero.GetLength(), 5);
  const GString copy(withZero);
  EXPECT_EQ(UnitsOf(copy), GTEXT("ab"));
  // The longer earlier text must shrink to two units, with a new terminator and no remains of the
  // old text.
  GString assigned(GTEXT("long enough to need a heap block"));
  assigned = withZero;
  EXPECT_EQ(UnitsOf(assigned), GTEXT("ab"));
  ExpectTerminated(assigned);
}

TEST(GStringConstruct, RepeatedUnit) {
  struct Case {
    GChar ch;
    int count;
    Units expected;
  };
  // Counts 7 and 8 lie on either side of the limit for text kept without a heap block. A repeated
  // zero unit counts like any other, so {0, 3} has length 3.
  const Case cases[] = {
      {'x', 3, GTEXT("xxx")},  {0, 3, Units(3, 0)},
      {'x', 0, Units()},       {'y', 7, Units(7, 'y')}, // the largest text without a heap block
      {'y', 8, Units(8, 'y')}, {0x3000, 1000, Units(1000, 0x3000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    GString s(c.ch, c.count);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
  // A negative count is reported as a length error, the same as one that is too large.
  ExpectLengthError([] { GString s('x', -1); });
  ExpectLengthError([] { GString s('x', 0x7FFFFFFF); });
}

TEST(GStringAssign, FromEachKindOfSource) {
  GString s;
  s = "bytes\xE9";
  EXPECT_EQ(UnitsOf(s), (Units{'b', 'y', 't', 'e', 's', 0xE9}));
  const unsigned char raw[] = {'u', 0xFF, 0};
  s = raw;
  EXPECT_EQ(UnitsOf(s), (Units{'u', 0xFF}));
  s = GTEXT("text");
  EXPECT_EQ(UnitsOf(s), GTEXT("text"));
  s = GChar('c');
  EXPECT_EQ(UnitsOf(s), GTEXT("c"));
  // A zero unit is a text of length 1, unlike the null pointer below, which gives an empty string.
  s = GChar(0);
  EXPECT_EQ(UnitsOf(s), Units(1, 0));
  s = static_cast<const GChar*>(nullptr);
  EXPECT_EQ(UnitsOf(s), Units());
}

TEST(GStringAssign, SelfAssignmentAndOwnTextKeepTheText) {
  GString s(GTEXT("a text long enough for a heap block"));
  // An independent copy, since the string it is compared with is about to be overwritten from its
  // own storage.
  const Units before = UnitsOf(s);
  s = s;
  EXPECT_EQ(UnitsOf(s), before);
  s = static_cast<const GChar*>(s);
  EXPECT_EQ(UnitsOf(s), before);
  // Source and destination overlap here, so the units must survive until they have been moved to
  // the front.
  s.Copy(static_cast<const GChar*>(s) + 2, -1, 0);
  EXPECT_EQ(UnitsOf(s), before.substr(2));
  // The string already lacks its first two units, so start 3 is index 2 + 3 = 5 of the original
  // text.
  s.Copy(static_cast<const GChar*>(s), 4, 3);
  EXPECT_EQ(UnitsOf(s), before.substr(5, 4));
  // Three units fit without a heap block, so this takes the other storage path.
  GString small(GTEXT("abc"));
  small = small;
  EXPECT_EQ(UnitsOf(small), GTEXT("abc"));
}

TEST(GStringCopy, Bytes) {
  struct Case {
    const char* bytes;
    int count;
    int start;
    Units expected;
  };
  // The start is applied before the count: 2 units of "abc" from 1 are "bc". A start on the
  // terminating zero gives an empty text even with a count of 2, so neither the zero nor what lies
  // behind it is read.
  const Case cases[] = {
      {"abcdef", -1, 0, GTEXT("abcdef")},
      {"abcdef", -1, 2, GTEXT("cdef")},
      {"abcdef", -9, 2, GTEXT("cdef")}, // any negative count reads to the zero byte
      {"abc", -1, 3, Units()},
      {"abc", -1, 5, Units()},
      {"abc", 2, 1, GTEXT("bc")},
      {"abc", 2, 3, Units()},
      {"ab\0cd", 5, 0, U("ab#cd")},
      {"abc", 0, 0, Units()},
      {"abc", 2, -1, Units()}, // a negative start reads nothing
      {nullptr, 3, 0, Units()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.start);
    // Cases that read nothing must still clear this text rather than keep it.
    GString s(GTEXT("previous"));
    s.Copy(c.bytes, c.count, c.start);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
}

TEST(GStringCopy, Units) {
  const GChar abcdef[] = {'a', 'b', 'c', 'd', 'e', 'f', 0};
  const GChar ab0cd[] = {'a', 'b', 0, 'c', 'd', 0};
  struct Case {
    const GChar* units;
    int count;
    int start;
    Units expected;
  };
  // Only -1 means up to the zero unit here; -2 gives an empty text, whereas for bytes any negative
  // count reads to the end. As in the constructor, counted units skip an inner zero, so five units
  // of "ab", zero, "cd" become "abcd".
  const Case cases[] = {
      {abcdef, -1, 0, GTEXT("abcdef")}, {abcdef, -1, 4, GTEXT("ef")}, {abcdef, -1, 6, Units()},
      {abcdef, -1, 9, Units()}, // a start past the text reads nothing beyond it
      {abcdef, 3, 2, GTEXT("cde")},     {ab0cd, 5, 0, GTEXT("abcd")}, {ab0cd, -1, 0, GTEXT("ab")},
      {abcdef, -2, 0, Units()},         {abcdef, 0, 0, Units()},      {abcdef, 2, -1, Units()},
      {nullptr, -1, 0, Units()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.start);
    GString s(GTEXT("previous text on the heap"));
    s.Copy(c.units, c.count, c.start);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
}

TEST(GStringCopy, LengthErrorsAreAbsorbed) {
  GString s(GTEXT("abc"));
  // The constructor throws for such a count, but Copy returns normally and leaves the string
  // empty, so the caller loses the old text without an exception.
  s.Copy("x", 0x7FFFFFFF, 0); // more than the largest length: nothing is read
  EXPECT_EQ(UnitsOf(s), Units());
}

TEST(GStringSet, EachEncoding) {
  // The pairs are 0x0041, 0x0042 and 0x3000, ended by 0x0000. A single zero byte is no end mark,
  // as the text starts with one.
  unsigned char big[] = {0x00, 0x41, 0x00, 0x42, 0x30, 0x00, 0x00, 0x00};
  const GChar utf16[] = {'h', 0x00E9, 0xD83D, 0xDE00, 0};
  char ansi[] = "caf\xE9";
  // The four-byte sequence is one character above 0xFFFF, so it has to become the two units
  // 0xD83D, 0xDE00.
  char utf8[] = "caf\xC3\xA9 \xF0\x9F\x98\x80";
  struct Case {
    void* data;
    GString::GStringType type;
    Units expected;
  };
  const Case cases[] = {
      {ansi, GString::GStringAnsi, Units{'c', 'a', 'f', 0xE9}},
      {utf8, GString::GStringUtf8, Units{'c', 'a', 'f', 0xE9, ' ', 0xD83D, 0xDE00}},
      {const_cast<GChar*>(utf16), GString::GStringUtf16, Units(utf16)},
      {big, GString::GStringUtf16BigEndian, Units{'A', 'B', 0x3000}},
      {nullptr, GString::GStringUtf8, Units()},
      {nullptr, GString::GStringUtf16BigEndian, Units()},
      {nullptr, GString::GStringAnsi, Units()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    GString s(GTEXT("previous"));
    // Set gets no length, so each source must carry its own terminator. Null data clears the
    // string.
    s.Set(c.data, c.type);
    EXPECT_EQ(UnitsOf(s), c.expected);
    ExpectTerminated(s);
  }
}

TEST(GStringSet, BigEndianTextNeedNotBeAligned) {
  // The 0xEE in front moves the text one byte off the array's start; if it were read, the first
  // unit would come out wrong.
  unsigned char raw[] = {0xEE, 0x00, 0x41, 0x00, 0xE9, 0x00, 0x00};
  GString s;
  s.Set(raw + 1, GString::GStringUtf16BigEndian);
  EXPECT_EQ(UnitsOf(s), (Units{'A', 0xE9}));
}

// Values far from the four as well: with no fixed type the enumeration held only 0 to 3, and a 7
// was undefined behaviour (found by the string fuzzer under clang's sanitizer).
TEST(GStringSet, UnknownTypeLeavesTheString) {
  for (int type : {4, 7, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(type);
    GString s(GTEXT("kept"));
    char data[] = "other";
    s.Set(data, static_cast<GString::GStringType>(type));
    EXPECT_EQ(UnitsOf(s), GTEXT("kept"));
  }
}

TEST(GStringAccess, LengthAndEmptiness) {
  GString s("ab\0c", 4);
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s.GetSize(), 4);
  EXPECT_EQ(s.IsEmpty(), 0);
  s.Empty();
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.IsEmpty(), 1);
  ExpectTerminated(s);
}

TEST(GStringAccess, GetAtAndSetAt) {
  const GString s(GTEXT("abc"));
  struct Case {
    int index;
    GChar expected;
  };
  // Indexes at or past the length read as zero, while a negative index throws.
  const Case cases[] = {{0, 'a'}, {2, 'c'}, {3, 0}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(s.GetAt(c.index), c.expected);
    EXPECT_EQ(s[c.index], c.expected);
  }
  ExpectPositionError([&] { s.GetAt(-1); });
  ExpectPositionError([&] { s[-1]; });

  GString t(GTEXT("abc"));
  t.SetAt(1, 'X');
  // Writes at the length or beyond are ignored: the text does not grow, and the terminator at
  // index 3 stays zero.
  t.SetAt(3, 'Y');
  t.SetAt(30, 'Y');
  EXPECT_EQ(UnitsOf(t), GTEXT("aXc"));
  // Storing a zero does not shorten the text; its length stays 3.
  t.SetAt(1, 0);
  EXPECT_EQ(UnitsOf(t), U("a#c"));
  ExpectPositionError([&] { t.SetAt(-1, 'Z'); });
}

} // namespace
