#include "layout/file_list.h"

#include "discrules/list_lines.h"
#include "discrules/list_placement.h"
#include "discrules/table_lines.h"
#include "discrules/table_forms.h"
#include "layout/described_tables.h"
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
#include <map>
#include <set>
#include <string>
#include <utility>

namespace vellisk {

namespace {

// The list's own options, with which buildcd cuts the same list.
constexpr discrules::LineRules kRules = discrules::kFileListRules;
constexpr LineReader kFileListReader{kRules.slashNoComment, kRules.semicolonComment,
                                     kRules.tabAsSpace, kRules.colonAsSpace, kRules.keepSeparators};

// A TABLE line that describes nothing new, an ENTRY line that cannot be read, an EXE line of a
// game without a table: the line does what it can, and the user learns what it did not.
constexpr const char* kTableBeforeHolFormat =
    "%s: a TABLE line describes the table of the game that the HOL line before it names, and "
    "there is none; the line is ignored";
constexpr const char* kTableAfterEntriesFormat =
    "%s: it stands after FILE or ENTRY lines of HOL %s, which found no table to fill; the line is "
    "ignored (it belongs right after the HOL line)";
constexpr const char* kProfileDisagreesFormat =
    "%s: the profile of %s keeps its table at %s with %d entries and the XOR check byte, and "
    "these stay";
constexpr const char* kBadLineFormat = "%s; the line is ignored";
constexpr const char* kBadEntryFormat = "%s; its slot is left 0";
constexpr const char* kNoTableFormat =
    "EXE %s: no file table for %s: no profile knows it and no TABLE line after its HOL line "
    "describes one; the executable is left as it was";
constexpr const char* kBadNumberedLineFormat = "line %d: %s; the line is ignored";
constexpr const char* kNamesWithoutTableFormat =
    "line %d: NAMES %s: no TABLEAT line before it describes a table; the line is ignored";
constexpr const char* kNoHolFormat =
    "EXE %s: no HOL line before it names the game, so there is no file table to write; the "
    "executable is left as it was";

// What one pass over a file list keeps beside the session.
struct ListPass {
  LayoutSession& session;
  ListNotes notes;
  int32_t lineEnd = 0;                  // offset of the line end of the line being interpreted
  std::vector<std::string> arguments{}; // the words after the keyword of that line
  bool holSeen = false;
  std::string identifier{}; // of the last HOL line
  int32_t slotLines = 0;    // FILE and ENTRY lines since it
  // ENTRY lines that follow a file: the slot's byte in the table and the file's path; and the
  // sector where each DIR line with a path placed it.
  std::vector<std::pair<int32_t, std::string>> following{};
  std::map<std::string, int32_t> reserved{};
  std::vector<FileSlot> fileSlots{}; // the slots that FILE lines filled, since the last HOL line
  std::FILE* list = nullptr;          // the file list, for the number of a line
  // The tables that TABLEAT lines describe, not yet written, and whether the last one is named by
  // NAMES lines; and where each file lies that the list places, by its RebuildPath form.
  std::vector<DescribedTable> described{};
  bool lastNamedByPath = false;
  std::map<std::string, int32_t> placed{};
};

int32_t LineNumber(const ListPass& pass) { return LineNumberAt(pass.list, pass.lineEnd); }

std::string LineText(const char* keyword, const std::vector<std::string>& arguments) {
  std::string line = keyword;
  for (const std::string& word : arguments) line += " " + word;
  return line;
}

void ApplyHol(ListPass& pass, const std::string& argument) {
  LayoutSession& session = pass.session;
  SetType(session, argument.c_str());
  const int32_t entries = ProfileTable[session.ProfileIndex].EntryCount;
  // Each HOL line starts a table of its own, filled from its first slot; a TABLE line may yet
  // give a game without a profile its place.
  session.Table.emplace(size_t(entries) * kEntrySize, uint8_t(0));
  session.ListedTable.reset();
  session.TableFill = 0;
  pass.holSeen = true;
  pass.identifier = argument;
  pass.slotLines = 0;
  pass.fileSlots.clear();
}

// A game's table where no profile knows it; where one does, the profile's values stay.
void ApplyTable(ListPass& pass, const std::string&) {
  LayoutSession& session = pass.session;
  const std::string line = LineText("TABLE", pass.arguments);
  if (!pass.holSeen) {
    ShowAppMessage(kTableBeforeHolFormat, line.c_str());
    return;
  }
  const discrules::TableLineReading reading = discrules::ReadTableLine(pass.arguments);
  if (!reading.place) {
    ShowAppMessage(kBadLineFormat, reading.problem.c_str());
    return;
  }
  if (ProfileTable[session.ProfileIndex].EntryCount > 0) {
    const discrules::TablePlace profile = *TablePlaceOf(session);
    if (!(*reading.place == profile))
      ShowAppMessage(kProfileDisagreesFormat, line.c_str(), pass.identifier.c_str(),
                     discrules::Hex(uint32_t(profile.offset)).c_str(), profile.entries);
    return;
  }
  if (pass.slotLines > 0) {
    ShowAppMessage(kTableAfterEntriesFormat, line.c_str(), pass.identifier.c_str());
    return;
  }
  session.ListedTable = reading.place;
  session.Table.emplace(size_t(reading.place->entries) * kEntrySize, uint8_t(0));
  session.TableFill = 0;
}

// An entry that names no file keeps its slot: a line that cannot be read still takes one.
void ApplyEntry(ListPass& pass, const std::string&) {
  ++pass.slotLines;
  const discrules::EntryLineReading reading = discrules::ReadEntryLine(pass.arguments);
  if (!reading.entry) ShowAppMessage(kBadEntryFormat, reading.problem.c_str());
  if (reading.entry && !reading.follows.empty())
    pass.following.emplace_back(pass.session.TableFill, reading.follows);
  if (!AddRawEntry(pass.session, reading.entry.value_or(discrules::TableEntry{}))) {
    ++pass.notes.droppedEntries;
    pass.notes.droppedTable = int32_t(pass.session.Table->size() / kEntrySize);
  }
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

void ApplyDir(ListPass& pass, const std::string& argument) {
  const int32_t at = pass.session.RunningSector;
  Walk(pass, "DIR", argument);
  if (pass.arguments.size() > 1) {
    pass.reserved[pass.arguments[1]] = at;
    pass.placed[RebuildPath(pass.arguments[1].c_str())] = at;
  }
}

// The slots that follow a file take the sector where its DIR line placed it.
void ResolveFollowing(ListPass& pass) {
  std::vector<uint8_t>& table = *pass.session.Table;
  for (const auto& [at, path] : pass.following) {
    const auto placed = pass.reserved.find(path);
    if (placed == pass.reserved.end() || at < 0 || size_t(at) + kEntrySize > table.size()) continue;
    discrules::TableEntry entry = discrules::GetEntry(table.data() + at);
    entry.sector = uint32_t(placed->second) & discrules::kEntrySectorMask;
    discrules::PutEntry(table.data() + at, entry);
  }
}

void ApplyFile(ListPass& pass, const std::string& argument) {
  ++pass.slotLines;
  const int32_t at = pass.session.TableFill;
  const EntryOutcome outcome = AddFileEntry(pass.session, argument.c_str());
  if (pass.session.TableFill != at) pass.fileSlots.push_back({at, argument});
  pass.placed[RebuildPath(argument.c_str())] =
      int32_t(discrules::GetEntry(pass.session.Entry).sector);
  if (!pass.described.empty() && !pass.lastNamedByPath)
    pass.described.back().names.push_back(argument);
  if (outcome.file == FileFound::Unreadable) pass.notes.unreadable.Note(pass.lineEnd, argument);
  if (outcome.file == FileFound::TooLarge) pass.notes.tooLarge.Note(pass.lineEnd, argument);
  if (!outcome.tableFull) return;
  ++pass.notes.dropped;
  pass.notes.droppedTable = int32_t(pass.session.Table->size() / kEntrySize);
}

// A table in any file of the tree: its entries name the FILE lines after it, or NAMES lines.
void ApplyTableAt(ListPass& pass, const std::string&) {
  const discrules::TableFormReading reading = discrules::ReadTableAtLine(pass.arguments);
  if (!reading.form) {
    ShowAppMessage(kBadNumberedLineFormat, LineNumber(pass), reading.problem.c_str());
    return;
  }
  pass.described.push_back({*reading.form, {}, LineNumber(pass)});
  pass.lastNamedByPath = false;
}

void ApplyNames(ListPass& pass, const std::string& argument) {
  if (pass.described.empty()) {
    ShowAppMessage(kNamesWithoutTableFormat, LineNumber(pass), argument.c_str());
    return;
  }
  // The first NAMES line takes over from the FILE lines that came after the table.
  if (!pass.lastNamedByPath) pass.described.back().names.clear();
  pass.lastNamedByPath = true;
  pass.described.back().names.push_back(argument);
}

void WriteDescribed(ListPass& pass, const OtherTable* other) {
  WriteDescribedTables(pass.described, pass.placed, other);
  pass.described.clear();
  pass.lastNamedByPath = false;
}

// The executable's slots of files that a described table was written into take their check
// bytes again: FILE lines measured them before.
void MeasureAgain(ListPass& pass, const std::set<std::string>& written) {
  std::vector<uint8_t>& table = *pass.session.Table;
  for (const FileSlot& slot : pass.fileSlots) {
    const std::string path = RebuildPath(slot.path.c_str());
    if (written.count(path) == 0 || slot.at < 0 || size_t(slot.at) + kEntrySize > table.size())
      continue;
    discrules::TableEntry entry = discrules::GetEntry(table.data() + slot.at);
    if (entry.length == 0 || discrules::IsTableStreamName(path)) continue;
    entry.check = CheckByte(path.c_str());
    discrules::PutEntry(table.data() + slot.at, entry);
  }
}

// Without a table there is nothing to write: the executable is not touched at all. The tables
// that TABLEAT lines describe are written with it, each after those in the files it covers.
void ApplyExe(ListPass& pass, const std::string& argument) {
  if (!pass.session.Table || !TablePlaceOf(pass.session)) {
    if (pass.holSeen)
      ShowAppMessage(kNoTableFormat, argument.c_str(), pass.identifier.c_str());
    else
      ShowAppMessage(kNoHolFormat, argument.c_str());
    WriteDescribed(pass, nullptr);
    return;
  }
  ResolveFollowing(pass);
  OtherTable executable;
  executable.file = argument;
  if (TablePlaceOf(pass.session)->check == discrules::CheckRule::Xor)
    for (const FileSlot& slot : pass.fileSlots) executable.covers.insert(slot.path);
  executable.write = [&](const std::set<std::string>& written) {
    MeasureAgain(pass, written);
    WriteExecutableTable(pass.session, argument.c_str(), pass.fileSlots);
  };
  WriteDescribed(pass, &executable);
}

void Ignore(ListPass&, const std::string&) {}

struct Keyword {
  const char* word;
  void (*apply)(ListPass&, const std::string& argument);
};

constexpr Keyword kKeywords[] = {
    {"HOL", ApplyHol},   {"AREA", ApplyArea}, {"SADR", ApplySadr},   {"DIR", ApplyDir},
    {"FILE", ApplyFile}, {"EXE", ApplyExe},   {"TABLE", ApplyTable}, {"ENTRY", ApplyEntry},
    {"TABLEAT", ApplyTableAt}, {"NAMES", ApplyNames}, {"CNF", Ignore}, {"ZNULL", Ignore},
};

void Interpret(ListPass& pass, const std::string& line) {
  const std::vector<std::u16string> words = SplitWords("%s", line.c_str());
  const std::string keyword = words.empty() ? std::string() : platform::WideToAnsi(words[0]);
  const std::string argument = words.size() < 2 ? std::string() : platform::WideToAnsi(words[1]);
  pass.arguments.clear();
  for (size_t i = 1; i < words.size(); ++i)
    pass.arguments.push_back(platform::WideToAnsi(words[i]));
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
  pass.list = file;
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

  // Tables that no EXE line wrote come after the list's last line.
  if (!pass.described.empty()) WriteDescribed(pass, nullptr);
  ReportNotes(pass.notes, reader, file, path, size);
  session.Table.reset();
  session.ListedTable.reset();
  std::fclose(file);
}

} // namespace vellisk
