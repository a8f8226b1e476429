/*
 * Fills described tables from the finished layout: sectors come from the caller's map, lengths and
 * check bytes from the files on disk. The entry function turns the tables, and optionally the
 * caller's own, into nodes that know which files they sum, then writes nodes as they become ready.
 * Each write changes bytes that a later check byte may sum, so the order of writing decides
 * whether the check bytes come out true.
 */
#include "layout/described_tables.h"

#include "discrules/list_arithmetic.h"
#include "layout/table_writer.h"
#include "support/messages.h"
#include "support/whole_files.h"

#include <optional>

namespace vellisk {

namespace {

constexpr const char* kUnreadableFormat =
    "line %d: TABLEAT %s: the file cannot be read; its table is not written";
constexpr const char* kShortFormat =
    "line %d: TABLEAT %s: the file holds %d bytes, the table's first entry ends at %d; its table "
    "is not written";
// The entry number counts from 0, as the loop in WriteOne does.
constexpr const char* kUnplacedFormat =
    "line %d: TABLEAT %s: entry %d names %s, which no FILE or DIR line of the list places; the "
    "entry is left as it was";
constexpr const char* kTooManyFormat =
    "line %d: TABLEAT %s: %d files named, the table holds %d entries; the others are left out";
constexpr const char* kCycleFormat =
    "The tables in %s sum each other's files in their check bytes, so no order of writing them "
    "leaves every check byte true; none of them is written";

// Exactly one of the two pointers is set, and it tells who writes the node. Both borrow from the
// caller's arguments, which must stay unchanged during the call.
struct Node {
  std::string file;                 // RebuildPath form
  std::set<std::string> covers{};   // the files whose check bytes it sums, RebuildPath form
  const DescribedTable* table = nullptr;
  const OtherTable* other = nullptr;
};

// Patches the whole file in memory and stores it once at the end, so an early return leaves the
// file as it was.
void WriteOne(const DescribedTable& table, const std::string& file,
              const std::map<std::string, int32_t>& placed) {
  const discrules::TableForm& form = table.form;
  std::optional<std::vector<unsigned char>> content = LoadFile("%s", file.c_str());
  if (!content) {
    ShowAppMessage(kUnreadableFormat, table.line, form.file.c_str());
    return;
  }
  // The sum is taken in 64 bits because offset plus stride could wrap in 32 and pass the test.
  if (uint64_t(form.offset) + form.stride > content->size()) {
    ShowAppMessage(kShortFormat, table.line, form.file.c_str(), int32_t(content->size()),
                   int32_t(uint64_t(form.offset) + form.stride));
    return;
  }
  const uint32_t entries = discrules::EntriesIn(form, *content);
  if (table.names.size() > entries)
    ShowAppMessage(kTooManyFormat, table.line, form.file.c_str(), int32_t(table.names.size()),
                   int32_t(entries));
  // With fewer names than entries, the remaining entries keep their bytes.
  for (uint32_t i = 0; i < entries && i < table.names.size(); ++i) {
    if (table.names[i] == discrules::kNoFileName) continue; // an entry kept as it stands
    const std::string named = RebuildPath(table.names[i].c_str());
    const auto at = placed.find(named);
    if (at == placed.end()) {
      ShowAppMessage(kUnplacedFormat, table.line, form.file.c_str(), int32_t(i),
                     table.names[i].c_str());
      continue;
    }
    discrules::FormValues values;
    values.length = uint32_t(FileLength(named.c_str()));
    // An empty file gets sector 0, even though the list placed it somewhere.
    values.sector = values.length == 0 ? 0 : uint32_t(at->second);
    values.stream = discrules::IsTableStreamName(named);
    // The check byte is taken from the file on disk, so tables inside that file must be written
    // already.
    if (form.check == discrules::CheckForm::Xor && !values.stream)
      values.contentCheck = CheckByte(named.c_str());
    // With offset 256 and stride 8, entry 3 goes to byte 256 + 3 * 8 = 280.
    discrules::PutFormEntry(form, content->data() + form.offset + uint64_t(i) * form.stride,
                            values);
  }
  Extract(content->data(), int32_t(content->size()), "%s", file.c_str());
}

} // namespace

std::set<std::string> WriteDescribedTables(const std::vector<DescribedTable>& tables,
                                           const std::map<std::string, int32_t>& placed,
                                           const OtherTable* other) {
  std::vector<Node> nodes;
  for (const DescribedTable& table : tables) {
    Node node;
    node.file = RebuildPath(table.form.file.c_str());
    node.table = &table;
    // Without an XOR check byte a table depends on no file's content, so it covers nothing and is
    // ready at once.
    if (table.form.check == discrules::CheckForm::Xor)
      for (const std::string& name : table.names)
        if (name != discrules::kNoFileName) node.covers.insert(RebuildPath(name.c_str()));
    nodes.push_back(node);
  }
  if (other) {
    Node node;
    node.file = RebuildPath(other->file.c_str());
    node.other = other;
    for (const std::string& name : other->covers) node.covers.insert(RebuildPath(name.c_str()));
    // The executable's own slot is its writer's to settle.
    node.covers.erase(node.file);
    nodes.push_back(node);
  }
  // A node waits for every other node that writes into a file it covers; a table that covers its
  // own file waits for itself, and so is never ready.
  std::vector<bool> done(nodes.size(), false);
  std::set<std::string> written;
  // Passes repeat until one writes nothing. If A sums B's file and B sums C's, listed A, B, C, the
  // passes write C, then B, then A, and a fourth ends the loop.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (done[i]) continue;
      bool ready = true;
      for (size_t j = 0; j < nodes.size() && ready; ++j)
        if (!done[j] && nodes[i].covers.count(nodes[j].file) > 0) ready = false;
      if (!ready) continue;
      if (nodes[i].table)
        WriteOne(*nodes[i].table, nodes[i].file, placed);
      else
        nodes[i].other->write(written);
      written.insert(nodes[i].file);
      done[i] = progress = true;
    }
  }
  // What is still undone can never become ready. The set names a file once even if several tables
  // lie in it.
  std::set<std::string> cycle;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (!done[i]) cycle.insert(nodes[i].file);
  if (!cycle.empty()) {
    std::string files;
    for (const std::string& file : cycle) files += (files.empty() ? "" : ", ") + file;
    ShowAppMessage(kCycleFormat, files.c_str());
  }
  return written;
}

} // namespace vellisk
