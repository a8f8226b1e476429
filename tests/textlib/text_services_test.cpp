// The system services under the string class: each build must give the same results, the Win32
// one from the system and the posix one from the library's own code.
#include "../../textlib/src/text_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gstring_testing.h"

namespace {

using gstring_testing::Units;

// Calls the conversion twice: the first call, with no buffer, asks how many units are needed, and
// the second gets exactly that room. The count includes the terminator, so "A\xC3\xA9" needs 3
// units, and the final zero is checked and then dropped. The filler 0x5A5A shows up in the
// comparison if a unit was counted but not written. The count must be at least 1 even for empty
// text, because back() and pop_back() need an element.
Units Decode(const char* bytes) {
  int needed = textlib::Utf8ToUnits(bytes, nullptr, 0);
  Units units(needed, 0x5A5A);
  EXPECT_EQ(textlib::Utf8ToUnits(bytes, &units[0], needed), needed);
  EXPECT_EQ(units.back(), GChar(0));
  units.pop_back();
  return units;
}

// The same two calls in the other direction. The input goes in as a C string, so it ends at the
// first zero unit.
std::string Encode(const Units& units) {
  int needed = textlib::UnitsToUtf8(units.c_str(), nullptr, 0);
  std::string bytes(needed, '\x5A');
  EXPECT_EQ(textlib::UnitsToUtf8(units.c_str(), &bytes[0], needed), needed);
  EXPECT_EQ(bytes.back(), '\0');
  bytes.pop_back();
  return bytes;
}

TEST(Utf8Conversion, DecodesAndReplacesMalformedSequences) {
  const GChar R = 0xFFFD;
  struct Case {
    const char* bytes;
    Units expected;
  };
  // F0 9F 98 80 is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits, 0x3D, give
  // 0xD83D and whose lower ten, 0x200, give 0xDE00. In the last three rows there is one
  // replacement fewer than there are bytes, which fits the lead and its rejected second byte
  // sharing one: F4 90 80 80 gives three.
  const Case cases[] = {
      {"A\xC3\xA9", {'A', 0xE9}},
      {"\xEF\xBB\xBF", {0xFEFF}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
      {"\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
      {"", {}},
      // A sequence cut short is one replacement, together with the continuation bytes it has.
      {"\xC3", {R}},
      {"a\xE2\x82", {'a', R}},
      {"\xE2\x82z", {R, 'z'}},
      {"\xF0\x9F\x98", {R}},
      // Bytes that cannot start a sequence, each on its own.
      {"\x80", {R}},
      {"\x80\x80x", {R, R, 'x'}},
      {"\xFF", {R}},
      {"\xC0\x80", {R, R}},
      {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
      // A second byte outside the lead's range: overlong forms, surrogates, past U+10FFFF.
      {"\xE0\x80\x80", {R, R}},
      {"\xED\xA0\x80", {R, R}},
      {"\xF4\x90\x80\x80", {R, R, R}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(Decode(c.bytes), c.expected);
  }
}

TEST(Utf8Conversion, EncodesAndReplacesLoneSurrogates) {
  struct Case {
    Units units;
    std::string expected;
  };
  // A high surrogate followed by another high one is replaced alone, and the second must still
  // pair with the low one after it. The literal before "a" is split because a hex escape would
  // take the letter as one more digit.
  const Case cases[] = {
      {{'A', 0xE9}, "A\xC3\xA9"},
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {{0xFFFF}, "\xEF\xBF\xBF"},
      {{0xD800}, "\xEF\xBF\xBD"},
      {{0xDC00, 'a'},
       "\xEF\xBF\xBD"
       "a"},
      {{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.units));
    EXPECT_EQ(Encode(c.units), c.expected);
  }
}

TEST(Utf8Conversion, TooSmallARoomFails) {
  GChar units[2];
  // "abc" needs four units with its terminator. Failure can be told from success by the 0, since
  // even empty text counts its terminator.
  EXPECT_EQ(textlib::Utf8ToUnits("abc", units, 2), 0);
  char bytes[3];
  const GChar text[] = {'a', 0xE9, 0};
  // The text takes 1 + 2 bytes and a terminator, so three bytes fall short by the terminator
  // alone.
  EXPECT_EQ(textlib::UnitsToUtf8(text, bytes, 3), 0);
  EXPECT_EQ(textlib::UnitsToUtf8(text, nullptr, 0), 4);
}

TEST(CharacterClass, Spaces) {
  const GChar spaces[] = {0x09,   0x0D,   0x20,   0xA0,   0x1680, 0x2000, 0x2005,
                          0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  // Several of these stand right beside a space: 0x08 and 0x0E around the run from 0x09 to 0x0D,
  // and 0x200B after 0x200A.
  const GChar others[] = {'a', 0x08, 0x0E, 0xE9, 0x180E, 0x200B, 0x2060, 0xFEFF, 0xFFFF};
  for (GChar u : spaces) EXPECT_TRUE(textlib::IsSystemSpace(u)) << std::hex << int(u);
  for (GChar u : others) EXPECT_FALSE(textlib::IsSystemSpace(u)) << std::hex << int(u);
}

TEST(CharacterClass, CaseMapping) {
  struct Case {
    GChar lower, upper;
  };
  const Case pairs[] = {{'a', 'A'},       {'z', 'Z'},       {0xE9, 0xC9},    {0xFE, 0xDE},
                        {0xFF, 0x178},    {0x101, 0x100},   {0x13A, 0x139},  {0x17E, 0x17D},
                        {0x3B1, 0x391},   {0x3C9, 0x3A9},   {0x430, 0x410},  {0x44F, 0x42F},
                        {0x451, 0x401},   {0x461, 0x460},   {0x561, 0x531},  {0x1E01, 0x1E00},
                        {0x1EF9, 0x1EF8}, {0xFF41, 0xFF21}, {0xFF5A, 0xFF3A}};
  for (const Case& c : pairs) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.lower));
    // Each array holds both cases, so a unit already in the wanted case must stay as it is.
    // Raising first leaves two capitals, and lowering then has to bring both back.
    GChar units[] = {c.lower, c.upper};
    textlib::UpperUnits(units, 2);
    EXPECT_EQ(units[0], c.upper);
    EXPECT_EQ(units[1], c.upper);
    textlib::LowerUnits(units, 2);
    EXPECT_EQ(units[0], c.lower);
    EXPECT_EQ(units[1], c.lower);
  }
  // 0xD7 and 0xF7 lie among the Latin-1 letters and exactly 0x20 apart, so a mapping that merely
  // added or took away 0x20 would turn one into the other.
  GChar uncased[] = {'1', ' ', 0xD7, 0xF7, 0x138, 0x3000, 0xFFFF};
  const Units before(uncased, uncased + 7);
  textlib::UpperUnits(uncased, 7);
  EXPECT_EQ(Units(uncased, uncased + 7), before);
  textlib::LowerUnits(uncased, 7);
  EXPECT_EQ(Units(uncased, uncased + 7), before);
}

TEST(Environment, RoomRules) {
  // Static and writable because a posix putenv makes the array itself part of the environment,
  // where it must outlive this test.
  static char assignment[] = "VELLISK_TS_ABC=abc";
  ASSERT_EQ(putenv(assignment), 0);
  const GChar name[] = {'V', 'E', 'L', 'L', 'I', 'S', 'K', '_', 'T', 'S', '_', 'A', 'B', 'C', 0};
  GChar buffer[8] = {0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A, 0x5A5A};
  EXPECT_EQ(textlib::ReadEnvironment(name, buffer, 3), 4); // the room needed, terminator included
  // Success counts the characters without the terminator, so a result below the room means the
  // value was stored, and one at or above it is the room to come back with.
  EXPECT_EQ(textlib::ReadEnvironment(name, buffer, 4), 3);
  EXPECT_EQ(Units(buffer, buffer + 4), (Units{'a', 'b', 'c', 0}));
  EXPECT_EQ(textlib::ReadEnvironment(name, buffer, 0), 4);
  const GChar missing[] = {'V', 'E', 'L', 'L', 'I', 'S', 'K', '_', 'N', 'O', 0};
  // A variable that is not set gives 0, which no room request can be, since that counts the
  // terminator.
  EXPECT_EQ(textlib::ReadEnvironment(missing, buffer, 8), 0);
}

} // namespace
