/*
 * Checks how a disc identifier selects a profile, how the profile table is ordered, and how AREA
 * times are computed. SetType stores a row number in the session, and that number indexes
 * ProfileTable. SetAreaTime and AreaDelta both subtract the session's current time from the time
 * in the text: the first stores the wrapped result in the session, the second returns a signed
 * number of frames.
 */
#include "layout/layout_session.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

TEST(SetType, SelectsTheProfileOfEachDiscIdentifier) {
  struct Case {
    const char* id;
    int32_t row;
    int32_t tableOffset;
    int32_t entryCount;
  };
  const Case cases[] = {
      {"SAMPLE013196", 3, 0x84E08, 958},   {"SLPS01513", 8, 0x2822C, 49},
      {"SLUS00747", 14, 0x87654, 983},     {"SAMPLE110696", 15, 0x5FC3C, 333},
      {"SAMPLE103097", 16, 0x7DDE4, 555},  {"SLPS00999", 17, 0x658E4, 400},
      {"SLPM80485", 27, 0x84464, 287},     {"SLPS02300", 28, 0x85664, 1319},
      {"SAMPLE_ROCKNEO", 31, 0x5AB38, 89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LayoutSession session{};
    SetType(session, c.id);
    // A wrong row ends the test here, because the checks below read the expected row and would say
    // nothing about the one chosen.
    ASSERT_EQ(session.ProfileIndex, c.row);
    EXPECT_EQ(ProfileTable[c.row].TableOffset, c.tableOffset);
    EXPECT_EQ(ProfileTable[c.row].EntryCount, c.entryCount);
  }
}

// Only an exact match counts: other case, the form of the executable's name, a shortened or
// lengthened identifier and an empty one all miss.
TEST(SetType, AnUnknownIdentifierLeavesRowZero) {
  for (const char* id : {"slus00747", "SLUS_007.47", "SLUS0074", "SLUS007470", ""}) {
    SCOPED_TRACE(id);
    LayoutSession session{};
    SetType(session, "SLUS00747");
    SetType(session, id); // a miss resets the profile chosen before
    EXPECT_EQ(session.ProfileIndex, 0);
  }
}

// Number is a key of its own and not the row index; row 30 has Number 350. The strict comparison
// also rules out duplicates. Row 0, where unknown identifiers end up, has no entries.
TEST(ProfileTable, RowsAreSearchedInAscendingNumbers) {
  EXPECT_EQ(ProfileTable[0].Number, 0);
  EXPECT_EQ(ProfileTable[0].EntryCount, 0);
  for (int row = 1; row < kProfileCount; ++row) {
    SCOPED_TRACE(row);
    EXPECT_LT(ProfileTable[row - 1].Number, ProfileTable[row].Number);
    // A profile has both an offset and entries, or neither.
    EXPECT_EQ(ProfileTable[row].TableOffset == 0, ProfileTable[row].EntryCount == 0);
  }
  EXPECT_EQ(ProfileTable[30].Number, 350);
  EXPECT_EQ(ProfileTable[30].EntryCount, 1351);
}

struct Time {
  int32_t m, s, f;
  bool operator==(const Time& o) const { return m == o.m && s == o.s && f == o.f; }
};
// Lets the trace messages below show a time as text when a case fails.
std::ostream& operator<<(std::ostream& out, const Time& t) {
  return out << t.m << ':' << t.s << ':' << t.f;
}

LayoutSession At(Time t) {
  LayoutSession session{};
  session.AreaMinute = t.m;
  session.AreaSecond = t.s;
  session.AreaFrame = t.f;
  return session;
}

// A second has 75 frames and a minute 4500. One second less than the current time is -75, which
// wraps to 16777216 - 75 = 16777141 frames, or 3728 minutes, 15 seconds and 16 frames. The minute
// is kept modulo 256, which gives 144.
TEST(SetAreaTime, SubtractsTheCurrentTimeAndWraps) {
  struct Case {
    Time from;
    const char* text;
    Time to;
  };
  const Case cases[] = {
      {{0, 0, 0}, "00:02:00", {0, 2, 0}},
      {{0, 2, 0}, "00:02:00", {0, 0, 0}},     // the same time twice comes back to zero
      {{0, 2, 0}, "00:01:00", {144, 15, 16}}, // -75 frames wrap at 24 bits
      {{0, 0, 0}, "-1:0:0", {143, 16, 16}},
      {{0, 0, 0}, "300:00:00", {44, 0, 0}}, // minutes modulo 256
      {{0, 0, 0}, "0:0:80", {0, 1, 5}},
      {{0, 2, 0}, "00:24:00", {0, 22, 0}},
      {{0, 0, 0}, "1:2", {1, 2, 0}},
      {{0, 0, 0}, "1:2:3x", {1, 2, 3}},
      {{0, 0, 0}, "a:b:c", {0, 0, 0}},
      {{0, 0, 0}, "", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " then " << c.text);
    LayoutSession session = At(c.from);
    SetAreaTime(session, c.text);
    EXPECT_EQ((Time{session.AreaMinute, session.AreaSecond, session.AreaFrame}), c.to);
  }
}

// The result keeps its sign and does not wrap. From 0:2:0 to "1:2" it is 4650 - 150 = 4500. In the
// last row 5 is read as seconds, giving 5 * 75 = 375.
TEST(AreaDelta, CountsFramesFromTheCurrentTime) {
  struct Case {
    Time from;
    const char* text;
    int32_t frames;
  };
  const Case
      cases
          [] =
              {
                  {{0, 0, 0}, "00:02:00", 150}, {{0, 2, 0}, "00:01:00", -75},
                  {{0, 2, 0}, "1:2", 4500},     {{1, 0, 10}, "1:0:0", -10},
                  {{0, 0, 0}, " 5:00:00", 375}, // a leading blank makes the minutes word empty
              };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.text);
    const LayoutSession session = At(c.from);
    EXPECT_EQ(AreaDelta(session, c.text), c.frames);
    // Unlike SetAreaTime, the call must leave the session's time as it was.
    EXPECT_EQ((Time{session.AreaMinute, session.AreaSecond, session.AreaFrame}), c.from);
  }
}

} // namespace
} // namespace vellisk
