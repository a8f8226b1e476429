#include "layout/file_list.h"

#include "discrules/list_lines.h"
#include "discrules/list_placement.h"
#include "layout/layout_session.h"
#include "layout/list_notes.h"
#include "layout/table_writer.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "support/line_reader.h"
#include "support/messages.h"
#include "support/word_splitter.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace vellisk {

namespace {

// The list's own options, with which buildcd cuts the same list.
constexpr discrules::LineRules kRules = discrules::kFileListRules;
constexpr LineReader kFileListReader{kRules.slashNoComment, kRules.semicolonComment,
                                     kRules.tabAsSpace, kRules.colonAsSpace, kRules.keepSeparators};

// What one pass over a file list keeps beside the session.
struct ListPass {
  LayoutSession& session;
  ListNotes notes;
  int32_t lineEnd = 0; // offset of the line end of the line being interpreted
};

void ApplyHol(ListPass& pass, const std::string& argument) {
  LayoutSession& session = pass.session;
  SetType(session, argument.c_str());
  const int32_t entries = ProfileTable[session.ProfileIndex].EntryCount;
  // Each HOL line starts a table of its own, filled from its first slot.
  session.Table.emplace(size_t(entries) * kEntrySize, uint8_t(0));
  session.TableFill = 0;
}

void ApplyArea(ListPass& pass, const std::string& argument) {
  SetAreaTime(pass.session, argument.c_str());
}

// SADR and DIR lines move the session's sectors by the list's one walk, read tolerantly: a number
// that 32 bits cannot hold changes nothing, and one message says so.
void Walk(ListPass& pass, const char* keyword, const std::string& argument) {
  LayoutSession& session = pass.session;
  discrules::ListWalk walk{session.StartSector, session.RunningSector};
  const discrules::LinePlacement placed =
      discrules::PlaceLine(walk, discrules::kTolerantPolicy, {}, keyword, argument);
  session.StartSector = walk.startSector;
  session.RunningSector = walk.runningSector;
  if (placed.response == discrules::Response::Skip) ShowAppMessage("%s", placed.message.c_str());
}

void ApplySadr(ListPass& pass, const std::string& argument) { Walk(pass, "SADR", argument); }

void ApplyDir(ListPass& pass, const std::string& argument) { Walk(pass, "DIR", argument); }

void ApplyFile(ListPass& pass, const std::string& argument) {
  const EntryOutcome outcome = AddFileEntry(pass.session, argument.c_str());
  if (outcome.file == FileFound::Unreadable) pass.notes.unreadable.Note(pass.lineEnd, argument);
  if (outcome.file == FileFound::TooLarge) pass.notes.tooLarge.Note(pass.lineEnd, argument);
  if (!outcome.tableFull) return;
  ++pass.notes.dropped;
  pass.notes.droppedTable = int32_t(pass.session.Table->size() / kEntrySize);
}

void ApplyExe(ListPass& pass, const std::string& argument) {
  WriteExecutableTable(pass.session, argument.c_str());
}

void Ignore(ListPass&, const std::string&) {}

struct Keyword {
  const char* word;
  void (*apply)(ListPass&, const std::string& argument);
};

constexpr Keyword kKeywords[] = {
    {"HOL", ApplyHol},   {"AREA", ApplyArea}, {"SADR", ApplySadr}, {"DIR", ApplyDir},
    {"FILE", ApplyFile}, {"EXE", ApplyExe},   {"CNF", Ignore},     {"ZNULL", Ignore},
};

void Interpret(ListPass& pass, const std::string& line) {
  const std::vector<std::u16string> words = SplitWords("%s", line.c_str());
  const std::string keyword = words.empty() ? std::string() : platform::WideToAnsi(words[0]);
  const std::string argument = words.size() < 2 ? std::string() : platform::WideToAnsi(words[1]);
  for (const Keyword& k : kKeywords) {
    if (keyword == k.word) {
      k.apply(pass, argument);
      return;
    }
  }
}

int32_t LengthOf(std::FILE* file) {
  const std::optional<int64_t> size = platform::StreamSize(file);
  return !size || *size < 0 ? 0 : *size > INT32_MAX ? INT32_MAX : int32_t(*size);
}

} // namespace

void UpdateEXE(const char* path, LayoutSession& session) {
  std::FILE* file = platform::OpenStream(path, "rb");
  if (!file) {
    ShowAppMessage(kFailFormat, "UpdateEXE()");
    return;
  }
  const int32_t size = LengthOf(file);

  LineReader unlinked{};
  LineReader& reader = session.ReaderLink ? *session.ReaderLink : unlinked;
  reader = kFileListReader;
  session.TableFill = 0;

  ListPass pass{session, {}};
  int32_t position = 0;
  // Every call consumes at least one byte, so `size` calls reach the end.
  for (int32_t call = 0; position < size && call < size; ++call) {
    const int32_t start = position;
    const std::string line = FetchLine(reader, file, size, position);
    // Only the end of the data gives an empty line: what lay from `start` on was never completed.
    if (line.empty()) pass.notes.tailStart = start;
    pass.lineEnd = position;
    Interpret(pass, line);
  }

  ReportNotes(pass.notes, reader, file, path, size);
  session.Table.reset();
  std::fclose(file);
}

} // namespace vellisk
