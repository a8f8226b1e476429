#include "builder/batch_mode.h"

#include "builder/build_driver.h"
#include "discrules/decimal.h"
#include "discrules/regions.h"
#include "discrules/word_rules.h"
#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "layout/records.h"
#include "support/launch.h"
#include "support/messages.h"
#include "support/word_splitter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace vellisk {

namespace {

// Words 0 to 19 are keywords; their arguments may reach two further positions.
constexpr int32_t kKeywordPositions = 20;
constexpr uint32_t kSectorMask = 0xFFFFFF;
// No sector lies before the first, and StartSector holds 32 bits: a number outside is refused and
// BASE goes on as with no number, so the start time shown is the one in force.
constexpr const char* kBaseRangeFormat =
    "BASE %s is no sector number from 0 to 2147483647: the start sector stays %d";
constexpr const char* kXaNotStarted = "XA: %s could not be started";

// A BUILD after a HOL that failed would build a disc whose game reads its files through a table
// that does not describe them: it boots, and breaks where the game first reads a changed file.
constexpr const char* kBuildAfterFailedHol =
    "BUILD: the disc is not built, since the game's table was not written as HOL %s asks: %s";
// What a WAIT that has no script to wait for says, by what the BUILD before it did.
constexpr const char* kNoBuildToWaitFor = "WAIT: no BUILD before it started the tools";
constexpr const char* kBuildRefusedBeforeWait =
    "WAIT: nothing to wait for, since the BUILD before it was refused: HOL %s failed";
constexpr const char* kBuildFailedBeforeWait =
    "WAIT: nothing to wait for, since the BUILD before it started no tools (said above)";
constexpr const char* kNothingToPatch =
    "PATCH: no BUILD WAIT before it made a new disc.bin: no patch is made";

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

struct Batch {
  Batch(LayoutSession& s, const char* line) : session(s), commandLine(line) {}

  LayoutSession& session;
  const char* commandLine;
  int32_t position = 0;
  bool waitFollows = false;  // a WAIT stands at a later keyword position
  bool buildFollows = false; // so does a BUILD
  bool waitOnLine = false;   // a WAIT stands anywhere: the console is where the user looks
  std::string holFailure;    // the failing HOL's list and its last message; empty when none
  std::string holList;       // the list of the last HOL
  std::string holFailed;     // the list of the HOL that refused the last BUILD; empty when none
  bool buildRan = false;     // a BUILD came before, whatever became of it
  StartedBuild build;        // the script of the last BUILD, kept for a WAIT or the next BUILD
  bool built = false;         // the last WAIT found a new disc.bin

  std::string Argument(int32_t offset) const {
    return WordAt(position + offset, "%s", commandLine);
  }
};

// Each action returns true when its step failed. Every box of a step but BASE's start time says
// that something went wrong.
bool ShownSince(int32_t before) { return BoxesShown().count != before; }

bool RunArea(Batch& batch) {
  std::string region = batch.Argument(1);
  SetArea(batch.session, region);
  return false;
}

// The area time is added field by field: frames do not carry into seconds, nor seconds into
// minutes, so 30 seconds on top of 40 show as 70.
bool RunBase(Batch& batch) {
  LayoutSession& session = batch.session;
  const std::string number = batch.Argument(1);
  const std::optional<int64_t> value = discrules::ReadDecimal(number);
  const bool refused = value && (*value < 0 || *value > INT32_MAX);
  if (value && !refused)
    session.StartSector = int32_t(*value);
  else if (refused)
    ShowAppMessage(kBaseRangeFormat, number.c_str(), session.StartSector);
  session.RunningSector = session.StartSector;
  const uint32_t v = uint32_t(session.StartSector) & kSectorMask;
  const int32_t minutes = int32_t((v / kFramesPerMinute) % 256) + session.AreaMinute;
  const int32_t seconds = int32_t((v % kFramesPerMinute) / kFramesPerSecond) + session.AreaSecond;
  const int32_t frames = int32_t(v % kFramesPerSecond) + session.AreaFrame;
  const std::string time = FormatString("%02d:%02d:%02d", minutes, seconds, frames);
  // A box would stop the run until it is answered, while the user waits in the console.
  if (batch.waitOnLine)
    PrintMessage("Start Time %s", time.c_str());
  else
    ShowMessage("", "Start Time %s", time.c_str());
  return refused;
}

bool RunBuild(Batch& batch) {
  batch.buildRan = true;
  batch.holFailed.clear();
  // Two scripts of one folder must not run at once: they write and delete the same disc.ctl,
  // disc.img and disc.bat, and a WAIT would see only the last. The earlier one ends first.
  if (batch.build.script) {
    platform::WaitForChild(batch.build.script);
    batch.build.script = 0;
  }
  if (!batch.holFailure.empty()) {
    ShowAppMessage("%s", batch.holFailure.c_str());
    batch.holFailed = batch.holList;
    return true;
  }
  const int32_t before = BoxesShown().count;
  SetAreaTime(batch.session, discrules::kBuildAreaTime);
  const bool keep = batch.waitFollows || batch.buildFollows;
  BuildCD(batch.session, keep ? &batch.build : nullptr, batch.commandLine);
  return ShownSince(before);
}

bool RunWait(Batch& batch) {
  if (!batch.build.script) {
    if (!batch.holFailed.empty())
      ShowAppMessage(kBuildRefusedBeforeWait, batch.holFailed.c_str());
    else
      ShowAppMessage("%s", batch.buildRan ? kBuildFailedBeforeWait : kNoBuildToWaitFor);
    return true;
  }
  batch.built = WaitForBuild(batch.build);
  return !batch.built;
}

bool RunPatch(Batch& batch) {
  if (!batch.built) {
    ShowAppMessage("%s", kNothingToPatch);
    return true;
  }
  return !MakePatches();
}

bool RunXa(Batch& batch) {
  const std::string input = batch.Argument(1);
  const std::string output = batch.Argument(2);
  const int32_t before = BoxesShown().count;
  const bool started = StripXA(input.c_str(), output.c_str()) != 0;
  if (!started)
    ShowAppMessage(kXaNotStarted, StripperCommand(input.c_str(), output.c_str()).c_str());
  return ShownSince(before);
}

bool RunHol(Batch& batch) {
  const std::string list = batch.Argument(1);
  const int32_t before = BoxesShown().count;
  UpdateEXE(list.c_str(), batch.session);
  // A later HOL that succeeds writes the table again, and BUILD may go on.
  batch.holFailure.clear();
  batch.holList = list;
  if (!ShownSince(before)) return false;
  batch.holFailure =
      FormatString(kBuildAfterFailedHol, list.c_str(), BoxesShown().lastText.c_str());
  return true;
}

struct KeywordRow {
  const char* keyword;
  bool (*action)(Batch&);
};

// Tested in this order. WAIT and PATCH are our own: the others run their tools and return.
constexpr KeywordRow kKeywords[] = {
    {"AREA", RunArea}, {"BASE", RunBase}, {"BUILD", RunBuild}, {"XA", RunXa},
    {"HOL", RunHol},   {"WAIT", RunWait}, {"PATCH", RunPatch},
};

const KeywordRow* KeywordOf(const std::string& word) {
  for (const KeywordRow& row : kKeywords)
    if (word == row.keyword) return &row;
  return nullptr;
}

// The keywords at each position, found once without the word splitter's trace.
std::vector<const KeywordRow*> KeywordsAt(const char* commandLine) {
  const std::string_view text(commandLine);
  const std::vector<std::string> words =
      text.empty() ? std::vector<std::string>{} : discrules::ApplyWordRules<char>(text);
  std::vector<const KeywordRow*> rows(kKeywordPositions, nullptr);
  for (size_t p = 0; p < words.size() && p < rows.size(); ++p)
    rows[p] = KeywordOf(UpperCase(words[p]));
  return rows;
}

} // namespace

int RunBatch(const char* commandLine) {
  const std::vector<const KeywordRow*> found = KeywordsAt(commandLine);
  if (std::none_of(found.begin(), found.end(), [](const KeywordRow* row) { return row; })) {
    ShowAppMessage("%s", kBatchUsage);
    return 1;
  }
  Batch batch{*gLayoutSession, commandLine};
  const KeywordRow* wait = KeywordOf("WAIT");
  const KeywordRow* build = KeywordOf("BUILD");
  batch.waitOnLine = std::find(found.begin(), found.end(), wait) != found.end();
  bool failed = false;
  for (batch.position = 0; batch.position < kKeywordPositions; ++batch.position) {
    const std::string word = UpperCase(WordAt(batch.position, "%s", commandLine));
    const KeywordRow* row = KeywordOf(word);
    if (!row) continue;
    const auto later = found.begin() + batch.position + 1;
    batch.waitFollows = std::find(later, found.end(), wait) != found.end();
    batch.buildFollows = std::find(later, found.end(), build) != found.end();
    failed = row->action(batch) || failed;
  }
  return failed ? 1 : 0;
}

int SetArea(LayoutSession& session, std::string& text) {
  text = UpperCase(text);
  session.Region = discrules::RegionOfAreaWord(text).value_or(0);
  return 0;
}

} // namespace vellisk
