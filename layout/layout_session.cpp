#include "layout/layout_session.h"

#include "discrules/decimal.h"
#include "support/word_splitter.h"

#include <cstdio>
#include <string>

namespace vellisk {

namespace {

// A word read as "%d" reads it; 0 when it does not begin with a number, or with one beyond 32
// bits (malformed as well: "%d" itself would overflow).
int32_t NumberOf(const std::string& word) {
  const std::optional<int64_t> value = discrules::ReadDecimal(word);
  return value && discrules::FitsInt32(*value) ? int32_t(*value) : 0;
}

// Signed 32-bit arithmetic that wraps instead of overflowing.
int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

} // namespace

void SetType(LayoutSession& session, const char* discId) {
  session.ProfileIndex = discrules::ProfileIndexOf(discId);
}

std::optional<discrules::TablePlace> TablePlaceOf(const LayoutSession& session) {
  const ProfileRow& row = ProfileTable[session.ProfileIndex];
  // A row without a table is no profile for the table's sake: a TABLE line may describe one.
  if (row.EntryCount == 0) return session.ListedTable;
  return discrules::PlaceOfProfile(row);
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
