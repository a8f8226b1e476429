#include "tools/ripcd/table_search.h"

#include "discrules/list_arithmetic.h"
#include "discrules/table_lines.h"

#include <algorithm>
#include <unordered_map>

namespace vellisk::ripcd {

namespace {

constexpr discrules::CheckRule kRules[] = {discrules::CheckRule::Xor, discrules::CheckRule::Zero};

struct Run {
  uint32_t offset = 0; // the first entry that names a file
  uint32_t last = 0;   // the last one
  uint32_t strays = 0; // entries with a length between them that name no file
  std::vector<size_t> files;
  discrules::CheckRule rule = discrules::CheckRule::Xor;
  uint32_t entries() const { return (last - offset) / uint32_t(discrules::kEntrySize) + 1; }
  uint32_t named() const { return uint32_t(files.size()); }
  bool Long() const { return named() >= kShortestTable && strays < named(); }
};

uint64_t Key(uint32_t sector, uint32_t length) { return uint64_t(sector) << 32 | length; }

// The volume's files by (sector, length), with the check byte their entries would carry.
class FileIndex {
public:
  FileIndex(const RippedVolume& volume, const std::vector<RippedFile>& ripped) {
    for (size_t i = 1; i < volume.entries.size(); ++i) {
      const VolumeEntry& entry = volume.entries[i];
      if (entry.isDirectory || entry.size == 0 || !ripped[i].carried) continue;
      // An entry's sector keeps 24 bits; a file beyond them is named by its low bits.
      byPlace_[Key(entry.extent & discrules::kEntrySectorMask, entry.size)].push_back(i);
      // A stream recorded as sectors x 2048 is named by the length of its ripped sectors too.
      if (ripped[i].length != entry.size)
        byPlace_[Key(entry.extent & discrules::kEntrySectorMask, ripped[i].length)].push_back(i);
      longest_ = std::max({longest_, entry.size, ripped[i].length});
      highest_ = std::max(highest_, entry.extent & discrules::kEntrySectorMask);
    }
    // What each file's entry carries under each rule.
    for (const discrules::CheckRule rule : kRules) {
      std::vector<uint8_t>& checks = checks_[size_t(rule)];
      checks.resize(volume.entries.size());
      for (size_t i = 1; i < volume.entries.size(); ++i)
        checks[i] = discrules::CheckByteUnder(rule, discrules::IsTableStreamName(volume.entries[i].name),
                                              ripped[i].check);
    }
  }

  // What `file`'s entry carries under `rule`.
  uint8_t CheckOf(size_t file, discrules::CheckRule rule) const {
    return checks_[size_t(rule)][file];
  }

  // The file an entry names under `rule`, or npos.
  size_t Named(const discrules::TableEntry& entry, discrules::CheckRule rule) const {
    // Most of an executable is code and data whose 8 bytes name no sector and length of the disc:
    // they are passed over without a lookup.
    if (entry.length == 0 || entry.length > longest_ || entry.sector > highest_)
      return std::string::npos;
    const auto found = byPlace_.find(Key(entry.sector, entry.length));
    if (found == byPlace_.end()) return std::string::npos;
    for (const size_t file : found->second)
      if (checks_[size_t(rule)][file] == entry.check) return file;
    return std::string::npos;
  }

private:
  std::unordered_map<uint64_t, std::vector<size_t>> byPlace_;
  std::vector<uint8_t> checks_[std::size(kRules)]; // by rule, then by entry of the volume
  uint32_t longest_ = 0;
  uint32_t highest_ = 0; // the last sector at which a file begins
};

// Every run of entries that name files, in each of the eight alignments and under each rule.
std::vector<Run> RunsIn(const std::vector<uint8_t>& executable, const FileIndex& files) {
  std::vector<Run> runs;
  const size_t size = executable.size();
  for (const discrules::CheckRule rule : kRules) {
    for (size_t start = 0; start < discrules::kEntrySize; ++start) {
      Run run;
      bool open = false;
      uint32_t gap = 0, pendingStrays = 0;
      const auto close = [&] {
        if (open) {
          std::sort(run.files.begin(), run.files.end());
          run.files.erase(std::unique(run.files.begin(), run.files.end()), run.files.end());
          runs.push_back(run);
        }
        open = false;
      };
      for (size_t at = start; at + discrules::kEntrySize <= size; at += discrules::kEntrySize) {
        const discrules::TableEntry entry = discrules::GetEntry(executable.data() + at);
        const size_t file = files.Named(entry, rule);
        if (file != std::string::npos) {
          if (!open) run = Run{uint32_t(at), uint32_t(at), 0, {}, rule};
          open = true;
          run.last = uint32_t(at);
          run.strays += pendingStrays;
          run.files.push_back(file);
          gap = pendingStrays = 0;
        } else if (open) {
          pendingStrays += entry.length != 0;
          if (++gap > kLongestGap) close();
        }
      }
      close();
    }
  }
  return runs;
}

std::string Describe(const Run& run) {
  return "the run at " + discrules::Hex(run.offset) + " (" + std::to_string(run.entries()) +
         " entries, " + std::to_string(run.named()) + " naming files, check byte " +
         (run.rule == discrules::CheckRule::Xor ? "XOR" : "ZERO") + ")";
}

// Of the runs that begin at one offset, the one that names most files; the profiles' rule first.
std::vector<Run> Candidates(std::vector<Run> runs) {
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    return a.offset != b.offset ? a.offset < b.offset : a.named() > b.named();
  });
  std::vector<Run> best;
  for (const Run& run : runs)
    if (best.empty() || best.back().offset != run.offset) best.push_back(run);
  std::stable_sort(best.begin(), best.end(),
                   [](const Run& a, const Run& b) { return a.named() > b.named(); });
  return best;
}

} // namespace

TableMatch FindTable(const RippedVolume& volume, const std::vector<RippedFile>& ripped,
                     const BootFacts& boot, const std::vector<uint8_t>& executable) {
  const FileIndex files(volume, ripped);
  const std::vector<Run> runs = Candidates(RunsIn(executable, files));
  std::vector<const Run*> taken;
  for (const Run& run : runs)
    if (run.Long()) taken.push_back(&run);

  TableMatch none;
  const std::string in = "no file table found in " + boot.bootName + ": ";
  if (taken.empty()) {
    if (runs.empty())
      none.search.push_back(in + "no 8-byte entry in it names a file of the image by its sector, "
                                 "length and check byte");
    else
      none.search.push_back(in + "the longest is " + Describe(runs.front()) +
                            ", and a table names at least " + std::to_string(kShortestTable) +
                            " files, more than the entries among them that name none");
    return none;
  }
  if (taken.size() > 1 && taken[1]->named() == taken[0]->named()) {
    none.search.push_back(in + Describe(*taken[0]) + " and " + Describe(*taken[1]) +
                          " name as many files, so either could be the table; none is taken "
                          "(a TABLE line after HOL names the one the game reads)");
    return none;
  }

  const Run& run = *taken[0];
  TableMatch match =
      MatchTable(volume, {int32_t(run.offset), int32_t(run.entries()), run.rule}, executable);
  match.found = true;
  match.search.push_back("file table found in " + boot.bootName + ": " + Describe(run));
  // An entry matched by its sector and length alone gets the rule's check byte when rebuilt.
  uint32_t otherChecks = 0;
  for (const TableSlot& slot : match.slots)
    otherChecks += slot.file != std::string::npos && slot.values.length != 0 &&
                   slot.values.check != files.CheckOf(slot.file, run.rule);
  if (otherChecks > 0)
    match.search.push_back(std::to_string(otherChecks) +
                           " of its entries name a file by sector and length with a check byte "
                           "that the rule does not give it; the rebuilt table carries the rule's");
  for (size_t i = 1; i < taken.size(); ++i)
    match.search.push_back("took it over " + Describe(*taken[i]) +
                           ", which names fewer files and is left as it was");
  return match;
}

} // namespace vellisk::ripcd
