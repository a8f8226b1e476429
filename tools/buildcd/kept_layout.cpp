/*
 * Carries details of a ripped original over into a rebuilt volume. TakeKept reads the keep file
 * and hangs its values on the description: raw sectors, facts of the volume and, through
 * TakeBelow, the fields of each entry. Later steps apply them: PutKeptFields patches a directory
 * record, PutKeptDescriptor the volume descriptor, KeptTrackSectors gives the track's length, and
 * KeptSectorWriter puts whole sectors back. Lengths move with the volume's growth, and values tied
 * to a file's content are dropped when its size has changed.
 */
#include "tools/buildcd/kept_layout.h"

#include "tools/buildcd/source_files.h"
#include "tools/cdxa/sector_format.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace vellisk::buildcd {

namespace fs = std::filesystem;

namespace {

// Gives nothing for a path without a kept record, even if ids are listed for it. Ids are an
// optional addition to a record.
std::optional<KeptFields> FieldsOf(const cdxa::KeptVolume& kept, const std::string& path) {
  const auto record = kept.records.find(path);
  if (record == kept.records.end()) return std::nullopt;
  KeptFields fields{path, record->second, std::nullopt};
  const auto ids = kept.ids.find(path);
  if (ids != kept.ids.end()) fields.ids = ids->second;
  return fields;
}

// Matches the entries below a directory to the keep file by their path, depth first. An entry that
// the keep file does not know gets no kept values and is laid out like any new one.
void TakeBelow(const cdxa::KeptVolume& kept, Entry& directory, const std::string& path) {
  for (Entry& child : directory.children) {
    const std::string childPath = cdxa::KeptRecordPath(path, child.name);
    // The record's name and place belong to its directory: they stand whatever the file holds.
    const auto place = kept.places.find(childPath);
    if (place != kept.places.end()) child.keptPlace = place->second;
    const auto identifier = kept.identifiers.find(childPath);
    // The version is set to 1 here; PutKeptFields later writes another digit over it if the kept
    // record has one.
    if (!child.isDirectory && identifier != kept.identifiers.end())
      child.keptIdentifier = identifier->second + ";1";
    child.keptRecord = FieldsOf(kept, childPath);
    if (child.isDirectory) {
      child.keptSelf = FieldsOf(kept, cdxa::KeptRecordPath(childPath, "."));
      child.keptParent = FieldsOf(kept, cdxa::KeptRecordPath(childPath, ".."));
      TakeBelow(kept, child, childPath);
      continue;
    }
    // An audio track's entry keeps its record, but takes no extent and no source kind from the
    // keep file.
    if (child.audioTrack > 0) continue;
    const auto extent = kept.emptyExtents.find(childPath);
    if (extent != kept.emptyExtents.end()) child.keptExtent = extent->second;
    const cdxa::KeptRecord* record = child.keptRecord ? &child.keptRecord->record : nullptr;
    if (!record) continue;
    // Without a known size there is nothing to compare, and the record stands.
    if (record->knowsFileSize) {
      // A file that no longer holds what the rip wrote is the user's: nothing kept of it holds.
      std::error_code failed;
      const auto size = fs::file_size(fs::path(SystemPathOf(child.source)), failed);
      // A source that cannot be measured counts as changed.
      if (failed || size != record->fileSize) {
        child.keptRecord.reset();
        child.keptExtent.reset();
        continue;
      }
    }
    if (record->form == cdxa::KeptRecord::Form::Data) {
      child.kind = SourceKind::Plain;
    } else if (record->form == cdxa::KeptRecord::Form::Stream) {
      std::error_code failed;
      const auto size = fs::file_size(fs::path(SystemPathOf(child.source)), failed);
      // A stream is made of whole 2336-byte sectors: 23360 bytes are ten of them, while 23000
      // bytes are no whole number, and the entry then keeps the kind that the description gave it.
      if (!failed && size % cdxa::kXaSectorSize == 0) child.kind = SourceKind::Xa;
    }
  }
}

} // namespace

// False means that the line has another keyword and the reference is untouched. A path that is
// already set marks an earlier line, so Keep and OptionalKeep together are refused as well.
bool ReadKeepLine(const DescriptionLine& line, KeepReference& reference) {
  if (line.keyword != "Keep" && line.keyword != "OptionalKeep") return false;
  if (!reference.path.empty()) throw DescriptionError(line.origin, "a second keep file");
  reference.path = PathArgument(line);
  reference.optional = line.keyword == "OptionalKeep";
  reference.origin = line.origin;
  return true;
}

void TakeKept(DiscDescription& disc) {
  const KeepReference& reference = disc.keep;
  if (reference.path.empty()) return;
  const fs::path path(SystemPathOf(reference.path));
  std::error_code failed;
  // OptionalKeep excuses only a file that is not there. One that exists but has faults still stops
  // the build.
  if (reference.optional && !fs::exists(path, failed)) return;
  cdxa::KeptVolume kept;
  try {
    const std::vector<uint8_t> text = ReadSmallFile(reference.path, reference.origin);
    kept = cdxa::ReadKeptVolume(std::string(text.begin(), text.end()), reference.path);
  } catch (const cdxa::KeepError& error) {
    // The fault is passed on under the line that names the keep file, so callers meet one kind of
    // error for the description and what it refers to.
    throw DescriptionError(reference.origin, error.what());
  }
  const fs::path folder = path.parent_path();
  std::vector<KeptRawSectors> sectors;
  for (const cdxa::KeptSectors& run : kept.sectors) {
    // The paths of the raw sector files count from the folder of the keep file, not from the
    // working directory.
    const std::string file = (folder / fs::path(SystemPathOf(run.path))).string();
    std::vector<uint8_t> bytes = ReadSmallFile(file, reference.origin);
    // The size must match exactly, because KeptSectorWriter finds a sector by its number alone and
    // does not check the end of the bytes. Three sectors need 7056 bytes.
    if (bytes.size() != size_t(run.count) * cdxa::kRawSectorSize)
      throw DescriptionError(reference.origin,
                             "\"" + file + "\" holds " + std::to_string(bytes.size()) +
                                 " bytes, not the " + std::to_string(run.count) +
                                 " raw sectors of 2352 bytes that keep.txt names");
    sectors.push_back({run.first, run.count, std::move(bytes), run.gap});
  }
  disc.keptSectors = std::move(sectors);

  KeptVolumeFacts facts;
  facts.trackSectors = kept.trackSectors;
  facts.partsEnd = kept.partsEnd;
  facts.space = kept.space;
  facts.descriptor = kept.descriptor;
  facts.descriptorKept = kept.descriptorKept;
  std::copy(std::begin(kept.pathTables), std::end(kept.pathTables), std::begin(facts.pathTables));
  // From here on DataTrackTail sees a kept volume and prefers its track length to the counts in
  // the description.
  disc.volume.kept = facts;
  Entry& root = disc.volume.root;
  // TakeBelow sets these two only for the directories it finds as children, so the root gets its
  // own here.
  root.keptSelf = FieldsOf(kept, cdxa::KeptRecordPath("", "."));
  root.keptParent = FieldsOf(kept, cdxa::KeptRecordPath("", ".."));
  TakeBelow(kept, root, "");
}

// Patches a directory record that is already complete, with its name and XA field in place. What
// the record cannot take over is told in `lost`.
void PutKeptFields(uint8_t* record, const KeptFields& kept, std::vector<std::string>& lost) {
  const cdxa::KeptRecord& fields = kept.record;
  const size_t nameLength = record[32];
  // Read before the flags are replaced below, so the build's own entry decides whether this is a
  // file with a version.
  const bool file = !(record[25] & cdxa::kFlagDirectory);
  std::memcpy(record + 18, &fields.recorded, sizeof(fields.recorded));
  record[25] = fields.flags;
  // The XA field follows the name at an even offset. A name of 12 characters gets a pad byte, 33 +
  // 12 + 1 = 46; one of 11 needs none, 33 + 11 = 44.
  const size_t use = 33 + nameLength + (nameLength % 2 == 0);
  if (fields.hasXa) {
    if (kept.ids) {
      cdxa::PutBig16(record + use, kept.ids->group);
      cdxa::PutBig16(record + use + 2, kept.ids->owner);
    }
    cdxa::PutBig16(record + use + 4, fields.xaAttributes);
    record[use + 8] = fields.xaFileNumber;
  } else {
    lost.push_back("the record of \\" + kept.path + " carried no XA field; it has one now");
  }
  if (file && fields.version != 1) {
    // Only one digit can be written over the last character of the name without changing the
    // record's length, so a version of 10 or more is reported instead.
    if (fields.version >= 1 && fields.version <= 9)
      record[33 + nameLength - 1] = uint8_t('0' + fields.version);
    else
      lost.push_back("the version " + std::to_string(fields.version) + " of \\" + kept.path +
                     "; it is 1 now");
  }
}

void PutKeptDescriptor(uint8_t* descriptor, const KeptVolumeFacts& kept, uint32_t volumeSectors,
                       const uint32_t tables[4], std::vector<std::string>& lost) {
  // Signed, since the volume may have shrunk. With parts that ended at 1000 and a volume of 1040
  // now, a kept space of 1150 becomes 1190.
  const int64_t grown = int64_t(volumeSectors) - int64_t(kept.partsEnd);
  // Only the bytes that keep.txt gives: a keep file without descriptor lines leaves the build's.
  for (size_t i = 0; i < cdxa::kLogicalBlockSize; ++i)
    if (!cdxa::IsLayoutByte(i) && kept.descriptorKept[i]) descriptor[i] = kept.descriptor[i];
  const int64_t space = int64_t(kept.space) + grown;
  // A kept space of 0 means that none was given. In that case, or if the moved value does not fit
  // the field, the build's own number stays.
  if (kept.space != 0 && space > 0 && space <= int64_t(UINT32_MAX))
    cdxa::PutBoth32(reinterpret_cast<cdxa::PrimaryVolumeDescriptor*>(descriptor)->volumeSpaceSize,
                    uint32_t(space));

  const bool tablesSaid = std::any_of(std::begin(kept.pathTables), std::end(kept.pathTables),
                                      [](uint32_t place) { return place != 0; });
  // The tables are not moved; a difference is only reported. Four zeros mean that the keep file
  // says nothing of them. Both arrays must list the tables in the same order.
  if (tablesSaid && !std::equal(tables, tables + 4, std::begin(kept.pathTables))) {
    std::string places;
    for (uint32_t place : kept.pathTables) places += " " + std::to_string(place);
    lost.push_back(
        "the path tables' places (sectors" + places +
        " on the original, 0 for none): this build puts the four of them from sector 18");
  }
}

std::optional<uint32_t> KeptTrackSectors(const KeptVolumeFacts& kept, uint32_t volumeSectors) {
  const int64_t grown = int64_t(volumeSectors) - int64_t(kept.partsEnd);
  const int64_t track = int64_t(kept.trackSectors) + grown;
  // A kept track of 1300 sectors whose parts ended at 1000 becomes 1340 for a volume of 1040, so
  // the 300 sectors behind the parts stay. Both sides move by the same amount, so the second test
  // fails only if the kept track was shorter than its own parts.
  if (kept.trackSectors != 0 && track >= int64_t(volumeSectors)) return uint32_t(track);
  return std::nullopt;
}

void KeptSectorWriter::Put(uint32_t sector, uint8_t* raw, SectorCode& code, bool empty) {
  const auto& runs = runs_;
  if (runs.empty()) return;
  while (next_ < runs.size() && runs[next_].first + runs[next_].count <= sector) ++next_;
  // The sector lies before the next kept run or behind the last. next_ only moves forward, so the
  // runs must be sorted and the sectors must come in rising order.
  if (next_ == runs.size() || runs[next_].first > sector) return;
  const uint8_t* keptSector =
      runs[next_].bytes.data() + size_t(sector - runs[next_].first) * cdxa::kRawSectorSize;
  // Form 1: the same 2048 bytes of data; otherwise the same sub-header and 2324 bytes.
  const bool same =
      code == SectorCode::Form1
          ? std::memcmp(raw + cdxa::kUserDataOffset, keptSector + cdxa::kUserDataOffset,
                        cdxa::kForm1DataSize) == 0
          : std::memcmp(raw + cdxa::kSubheaderOffset, keptSector + cdxa::kSubheaderOffset,
                        cdxa::kForm2EdcOffset - cdxa::kSubheaderOffset) == 0;
  // A kept sector goes back only over equal content, so a changed file wins over the original. The
  // exception is a run marked as a gap, which may replace a sector that this build leaves empty,
  // whatever the kept one holds.
  if (!same && !(empty && runs[next_].gap)) return;
  std::memcpy(raw, keptSector, cdxa::kRawSectorSize);
  // The copy brings its own codes along, and None keeps them from being computed anew.
  code = SectorCode::None;
}

} // namespace vellisk::buildcd
