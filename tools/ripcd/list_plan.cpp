#include "tools/ripcd/list_plan.h"

#include "discrules/directory_extent.h"
#include "discrules/list_arithmetic.h"
#include "discrules/list_writing.h"
#include "discrules/table_lines.h"
#include "tools/cdxa/disc_names.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"

#include <algorithm>

namespace vellisk::ripcd {

namespace {

constexpr uint32_t kFirstPathTableSector = cdxa::kVolumeDescriptorSector + 2;
constexpr uint32_t kPathTables = 4; // the description that Vellisk writes names all four

struct Item {
  size_t entry = 0;
  discrules::PieceKind kind = discrules::PieceKind::Directory;
  uint32_t extent = 0;
  uint32_t span = 0;    // sectors on the rebuilt image
  uint32_t records = 0; // a directory's records, its entries and the two of itself and its parent
  bool slot = false;    // a Reserved file that takes the table's next slot by an ENTRY line
};

// Sectors that buildcd's records of this directory fill: its own and its parent's, then one a
// child in the order buildcd writes them (sorted), each whole inside a sector. A DIR line gives
// the directory what the image gave it when they fit there, however tightly the image packed them.
uint32_t DirectoryNeeds(const RippedVolume& volume, const VolumeEntry& directory) {
  std::vector<size_t> identifierLengths;
  for (size_t child : RebuiltRecordsOf(volume, directory).children)
    identifierLengths.push_back(RebuiltIdentifier(volume.entries[child]).size());
  return discrules::DirectoryExtentSectors(identifierLengths);
}

uint32_t FirstFreeSector(const RippedVolume& volume) {
  uint32_t bytes = 0;
  for (size_t i = 0; i < volume.entries.size(); ++i)
    if (volume.entries[i].isDirectory)
      bytes += uint32_t(cdxa::PathTableRecordSize(i == 0 ? 1 : volume.entries[i].name.size()));
  return kFirstPathTableSector + kPathTables * std::max<uint32_t>(1, cdxa::BlocksFor(bytes));
}

class Planner {
public:
  Planner(const RippedVolume& volume, const BootFacts& boot, const TableMatch& table,
          const std::vector<RippedFile>& ripped, const std::string& root,
          const std::vector<std::string>& tableLines)
      : volume_(volume), boot_(boot), table_(table), ripped_(ripped), root_(root),
        tableLines_(tableLines) {}

  ListPlan Run() {
    plan_.tableOrder = table_.applies();
    std::vector<bool> inTable(volume_.entries.size(), false);
    if (plan_.tableOrder)
      for (const TableSlot& slot : table_.slots)
        if (slot.file != std::string::npos &&
            !KeepsRecordedLength(volume_.entries[slot.file], ripped_[slot.file]))
          inTable[slot.file] = true;

    std::vector<Item> placed;     // in sector order
    std::vector<Item> emptyFiles; // no sectors: where they stand does not matter
    for (size_t i = 0; i < volume_.entries.size(); ++i) {
      const VolumeEntry& entry = volume_.entries[i];
      Item item;
      item.entry = i;
      item.extent = entry.extent;
      if (entry.isDirectory) {
        const uint32_t had = SpanOf(entry);
        item.span = std::max(had, DirectoryNeeds(volume_, entry));
        if (item.span > had)
          plan_.moved.push_back("directory " + Shown(i) + " needs " + std::to_string(item.span) +
                                " sectors where the image gave it " + std::to_string(had));
        item.records = uint32_t(entry.children.size()) + 2;
        placed.push_back(item);
        continue;
      }
      if (!ripped_[i].carried || inTable[i]) continue;
      // A stream that keeps its recorded length takes the record's sectors, which a FILE line
      // would count from its file's bytes: a DIR line keeps them, and without the table's order
      // its slot is an ENTRY line of the record's length that follows that line. Any other file
      // takes its bytes' sectors and grows as a FILE line's does (the boot file, made longer by a
      // translation), moving what follows it: outside the table's files it is a LAY line.
      const bool keepsRecord = KeepsRecordedLength(entry, ripped_[i]);
      item.kind = keepsRecord         ? discrules::PieceKind::Reserved
                  : plan_.tableOrder ? discrules::PieceKind::Placed
                                     : discrules::PieceKind::File;
      item.slot = !plan_.tableOrder && keepsRecord && table_.present;
      item.span = RebuiltSpan(entry, ripped_[i]);
      (item.span == 0 ? emptyFiles : placed).push_back(item);
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Item& a, const Item& b) { return a.extent < b.extent; });

    uint32_t first = UINT32_MAX;
    for (const Item& item : placed) first = std::min(first, item.extent);
    if (plan_.tableOrder)
      for (const TableSlot& slot : table_.slots)
        if (slot.file != std::string::npos && ripped_[slot.file].length > 0)
          first = std::min(first, volume_.entries[slot.file].extent);
    plan_.startSector = std::max(FirstFreeSector(volume_), first == UINT32_MAX ? 0 : first);

    Line(
        "; " +
        std::string(
            plan_.tableOrder
                ? "the files of the game's table in its order, the others as LAY lines"
                : "every directory and file in the order of its sectors"));
    Line("HOL " + boot_.identifier);
    // Where the table lies: what the profile says (the line confirms it), or what was found.
    if (table_.present) Line(discrules::TableLine(table_.place));
    size_t next = 0;
    if (plan_.tableOrder) {
      for (const TableSlot& slot : table_.slots) {
        // A slot that names no file keeps its index and values; so does one whose file a .iso
        // could not carry.
        const size_t file = slot.file;
        // So does one whose stream keeps its recorded length: UpdateEXE would count its sectors
        // from its file's bytes, and its record from them.
        if (file == std::string::npos || !ripped_[file].carried) {
          EmitValues(slot.values, {});
          continue;
        }
        if (KeepsRecordedLength(volume_.entries[file], ripped_[file])) {
          EmitValues(slot.values, PathOf(file));
          continue;
        }
        Item item;
        item.entry = file;
        item.kind = discrules::PieceKind::File;
        item.extent = volume_.entries[file].extent;
        item.span = cdxa::BlocksFor(ripped_[file].length);
        if (item.span > 0)
          while (next < placed.size() && placed[next].extent < item.extent) Emit(placed[next++]);
        Emit(item);
      }
    }
    while (next < placed.size()) Emit(placed[next++]);
    for (const Item& item : emptyFiles) Emit(item);

    const discrules::WrittenList written =
        discrules::WriteListLines(int32_t(plan_.startSector), pieces_);
    for (const std::string& line : written.lines) Line(line);
    plan_.gaps = uint32_t(written.gaps);
    std::vector<int32_t> starts(pieces_.size());
    for (size_t i = 0; i < pieces_.size(); ++i) starts[i] = pieces_[i].sector;
    for (const discrules::MovedPiece& moved : written.moved) starts[moved.piece] = moved.listed;
    plan_.endSector = plan_.startSector;
    for (size_t i = 0; i < pieces_.size(); ++i)
      if (pieces_[i].sectors > 0)
        plan_.endSector = std::max(plan_.endSector, uint32_t(starts[i] + pieces_[i].sectors));
    for (const discrules::MovedPiece& moved : written.moved) {
      plan_.moved.push_back(Shown(pieceEntries_[moved.piece]) + " lies at sector " +
                            std::to_string(pieces_[moved.piece].sector) + " on the image and at " +
                            std::to_string(moved.listed) + " in the list");
    }
    for (const std::string& line : tableLines_) Line(line);
    if (boot_.executable == std::string::npos) return plan_;
    // Without a table the EXE line would only say that it has none to write.
    if (!table_.present)
      Line("; no file table was found in the boot executable: with a TABLE line after HOL, the "
           "EXE line below writes it");
    Line(std::string(table_.present ? "" : "; ") + "EXE " + PathOf(boot_.executable));
    return plan_;
  }

private:
  std::string Shown(size_t entry) const { return "\\" + volume_.entries[entry].path; }

  std::string PathOf(size_t entry) const {
    return entry == 0 ? root_ : root_ + "\\" + volume_.entries[entry].path;
  }

  void Line(const std::string& text) { plan_.text += text + "\r\n"; }

  // `follows`: the path of the file whose DIR line gives the slot its sector, or empty.
  void EmitValues(const discrules::TableEntry& values, const std::string& follows) {
    discrules::ListPiece piece;
    piece.kind = discrules::PieceKind::Entry;
    piece.values = values;
    piece.path = follows;
    pieces_.push_back(piece);
    pieceEntries_.push_back(0);
  }

  // The lines stand in the order of the pieces; the library writes them and the gaps between.
  void Emit(const Item& item) {
    discrules::ListPiece piece;
    piece.kind = item.kind;
    piece.path = PathOf(item.entry);
    piece.sector = int32_t(item.extent);
    piece.sectors = int32_t(item.span);
    piece.records = int32_t(item.records);
    pieces_.push_back(piece);
    pieceEntries_.push_back(item.entry);
    if (item.slot) EmitValues(RecordSlot(item.entry), piece.path);
  }

  // The slot of a file as its record gives it: its sector and recorded length, and the check
  // byte that the table's rule gives its ripped bytes.
  discrules::TableEntry RecordSlot(size_t file) const {
    const VolumeEntry& entry = volume_.entries[file];
    return discrules::EntryOf(int32_t(entry.size), int32_t(entry.extent),
                              discrules::CheckByteUnder(table_.place.check,
                                                        discrules::IsTableStreamName(entry.name),
                                                        ripped_[file].check));
  }

  const RippedVolume& volume_;
  const BootFacts& boot_;
  const TableMatch& table_;
  const std::vector<RippedFile>& ripped_;
  std::string root_;
  const std::vector<std::string>& tableLines_;
  ListPlan plan_;
  std::vector<discrules::ListPiece> pieces_;
  std::vector<size_t> pieceEntries_; // the volume entry of each piece
};

} // namespace

std::string RebuiltIdentifier(const VolumeEntry& entry) {
  if (entry.isDirectory) return entry.name;
  const std::string ours = cdxa::FileIdentifier(entry.name);
  if (entry.record.size() < sizeof(cdxa::DirectoryRecordHead)) return ours;
  const std::string own(reinterpret_cast<const char*>(entry.record.data()) + 33,
                        std::min<size_t>(entry.record[32], entry.record.size() - 33));
  const std::string stem = own.substr(0, own.find(';'));
  return stem == ours.substr(0, ours.find(';')) ? ours : stem + ";1";
}

RebuiltRecords RebuiltRecordsOf(const RippedVolume& volume, const VolumeEntry& directory) {
  RebuiltRecords records;
  records.children = directory.children;
  std::vector<std::string> identifiers(volume.entries.size());
  for (size_t child : directory.children) identifiers[child] = RebuiltIdentifier(volume.entries[child]);
  std::vector<size_t> sorted = directory.children;
  std::stable_sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
    return cdxa::IdentifierLess(identifiers[a], identifiers[b]);
  });
  records.placed = sorted != directory.children;
  if (!records.placed) records.children = sorted;
  return records;
}

bool KeepsRecordedLength(const VolumeEntry& entry, const RippedFile& ripped) {
  return entry.stream && ripped.carried && (ripped.length != entry.size || entry.bytesEndEarly);
}

uint32_t RebuiltSpan(const VolumeEntry& entry, const RippedFile& ripped) {
  return KeepsRecordedLength(entry, ripped) ? SpanOf(entry) : cdxa::BlocksFor(ripped.length);
}

ListPlan PlanFileList(const RippedVolume& volume, const BootFacts& boot, const TableMatch& table,
                      const std::vector<RippedFile>& ripped, const std::string& root,
                      const std::vector<std::string>& tableLines) {
  return Planner(volume, boot, table, ripped, root, tableLines).Run();
}

} // namespace vellisk::ripcd
