#include "layout/layout_session.h"

#include "support/decimal.h"
#include "support/word_splitter.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vellisk {

const ProfileRow ProfileTable[kProfileCount] = {
    // Number, TableOffset, EntryCount
    {0, 0, 0},            // 0: no profile
    {96, 0, 0},           // 1
    {97, 0, 0},           // 2
    {98, 0x84E08, 958},   // 3
    {99, 0, 0},           // 4
    {100, 0, 0},          // 5
    {101, 0, 0},          // 6
    {102, 0x87624, 942},  // 7
    {103, 0x2822C, 49},   // 8
    {124, 0, 0},          // 9
    {125, 0, 0},          // 10
    {126, 0, 0},          // 11
    {127, 0, 0},          // 12
    {128, 0, 0},          // 13
    {129, 0x87654, 983},  // 14
    {150, 0x5FC3C, 333},  // 15
    {198, 0x7DDE4, 555},  // 16
    {199, 0x658E4, 400},  // 17
    {200, 0, 0},          // 18
    {201, 0, 0},          // 19
    {202, 0x892D4, 859},  // 20
    {203, 0x89378, 858},  // 21
    {249, 0x653E8, 312},  // 22
    {250, 0x81FD0, 631},  // 23
    {251, 0x81EEC, 627},  // 24
    {252, 0x890A4, 859},  // 25
    {253, 0x8905C, 858},  // 26
    {299, 0x84464, 287},  // 27
    {300, 0x85664, 1319}, // 28
    {349, 0x84FA8, 356},  // 29
    {350, 0x84EA4, 1351}, // 30
    {1000, 0x5AB38, 89},  // 31
};

namespace {

struct DiscIdentifier {
  const char* id;
  int32_t profileNumber;
};

constexpr DiscIdentifier kDiscIdentifiers[] = {
    {"SAMPLE013196", 98},  {"SLPS01513", 103},    {"SLUS00747", 129},
    {"SAMPLE110696", 150}, {"SAMPLE103097", 198}, {"SLPS00999", 199},
    {"SLPM80485", 299},    {"SLPS02300", 300},    {"SAMPLE_ROCKNEO", 1000},
};

// A word read as "%d" reads it; 0 when it does not begin with a number, or with one beyond 32
// bits (malformed as well: "%d" itself would overflow).
int32_t NumberOf(const std::string& word) {
  const std::optional<int64_t> value = ReadDecimal(word);
  return value && FitsInt32(*value) ? int32_t(*value) : 0;
}

// Signed 32-bit arithmetic that wraps instead of overflowing.
int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

} // namespace

void SetType(LayoutSession& session, const char* discId) {
  session.ProfileIndex = 0;
  for (const DiscIdentifier& known : kDiscIdentifiers) {
    if (std::strcmp(known.id, discId) != 0) continue;
    for (int row = 0; row < kProfileCount; ++row) {
      if (ProfileTable[row].Number == known.profileNumber) {
        session.ProfileIndex = row;
        return;
      }
    }
  }
}

int32_t AreaDelta(const LayoutSession& session, const char* time) {
  std::string words = time;
  for (char& c : words)
    if (c == ':') c = ' ';
  const int32_t m = NumberOf(WordAt(0, "%s", words.c_str()));
  const int32_t s = NumberOf(WordAt(1, "%s", words.c_str()));
  const int32_t f = NumberOf(WordAt(2, "%s", words.c_str()));
  const int32_t minutes = Wrap(int64_t(m) - session.AreaMinute);
  const int32_t seconds = Wrap(int64_t(minutes) * 60 + (int64_t(s) - session.AreaSecond));
  return Wrap(int64_t(seconds) * kFramesPerSecond + (int64_t(f) - session.AreaFrame));
}

void SetAreaTime(LayoutSession& session, const char* time) {
  // A negative difference wraps to 16777216 plus the difference.
  const int32_t v = AreaDelta(session, time) & 0xFFFFFF;
  session.AreaMinute = (v / kFramesPerMinute) % 256;
  session.AreaSecond = (v % kFramesPerMinute) / kFramesPerSecond;
  session.AreaFrame = v % kFramesPerSecond;
}

} // namespace vellisk
