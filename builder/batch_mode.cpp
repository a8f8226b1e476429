#include "builder/batch_mode.h"

#include "builder/build_driver.h"
#include "discrules/decimal.h"
#include "discrules/regions.h"
#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "layout/records.h"
#include "support/launch.h"
#include "support/messages.h"
#include "support/word_splitter.h"

#include <cstdio>
#include <cstring>

namespace vellisk {

namespace {

// Words 0 to 19 are keywords; their arguments may reach two further positions.
constexpr int32_t kKeywordPositions = 20;
constexpr uint32_t kSectorMask = 0xFFFFFF;
// No sector lies before the first, and StartSector holds 32 bits: a number outside is refused and
// BASE goes on as with no number, so the start time shown is the one in force.
constexpr const char* kBaseRangeFormat =
    "BASE %s is no sector number from 0 to 2147483647: the start sector stays %d";

void UpperCase(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

struct Batch {
  LayoutSession& session;
  const char* commandLine;
  int32_t position;

  std::string Argument(int32_t offset) const {
    return WordAt(position + offset, "%s", commandLine);
  }
};

void RunArea(Batch& batch) {
  std::string region = batch.Argument(1);
  SetArea(batch.session, region);
}

// The area time is added field by field: frames do not carry into seconds, nor seconds into
// minutes, so 30 seconds on top of 40 show as 70.
void RunBase(Batch& batch) {
  LayoutSession& session = batch.session;
  const std::string number = batch.Argument(1);
  const std::optional<int64_t> value = discrules::ReadDecimal(number);
  if (value && *value >= 0 && *value <= INT32_MAX)
    session.StartSector = int32_t(*value);
  else if (value)
    ShowAppMessage(kBaseRangeFormat, number.c_str(), session.StartSector);
  session.RunningSector = session.StartSector;
  const uint32_t v = uint32_t(session.StartSector) & kSectorMask;
  const int32_t minutes = int32_t((v / kFramesPerMinute) % 256) + session.AreaMinute;
  const int32_t seconds = int32_t((v % kFramesPerMinute) / kFramesPerSecond) + session.AreaSecond;
  const int32_t frames = int32_t(v % kFramesPerSecond) + session.AreaFrame;
  const std::string time = FormatString("%02d:%02d:%02d", minutes, seconds, frames);
  ShowMessage("", "Start Time %s", time.c_str());
}

void RunBuild(Batch& batch) {
  SetAreaTime(batch.session, discrules::kBuildAreaTime);
  BuildCD(batch.session);
}

void RunXa(Batch& batch) {
  const std::string input = batch.Argument(1);
  const std::string output = batch.Argument(2);
  StripXA(input.c_str(), output.c_str());
}

void RunHol(Batch& batch) {
  const std::string list = batch.Argument(1);
  UpdateEXE(list.c_str(), batch.session);
}

struct KeywordRow {
  const char* keyword;
  void (*action)(Batch&);
};

// Tested in this order.
constexpr KeywordRow kKeywords[] = {
    {"AREA", RunArea}, {"BASE", RunBase}, {"BUILD", RunBuild}, {"XA", RunXa}, {"HOL", RunHol},
};

} // namespace

int RunBatch(const char* commandLine) {
  Batch batch{*gLayoutSession, commandLine, 0};
  for (batch.position = 0; batch.position < kKeywordPositions; ++batch.position) {
    std::string word = WordAt(batch.position, "%s", commandLine);
    UpperCase(word);
    for (const KeywordRow& row : kKeywords) {
      if (word == row.keyword) {
        row.action(batch);
        break;
      }
    }
  }
  return 0;
}

int SetArea(LayoutSession& session, std::string& text) {
  UpperCase(text);
  session.Region = discrules::RegionOfAreaWord(text).value_or(0);
  return 0;
}

} // namespace vellisk
