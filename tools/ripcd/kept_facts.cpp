/*
 * Turns the directory records of a ripped volume into the facts a rebuild needs, and reports what
 * those facts cannot reproduce. GatherKept passes each record it has through KeptOf, which picks
 * out the fields, then through RecordDifference, which writes a record from them and compares it
 * with the image's bytes. Results gather in one KeptVolume, mostly keyed by path, and mismatches
 * become lines in `losses`. `volume.entries` and `ripped` share one index, with the root at 0. A
 * file's record must be added before its form and sizes are set, since those steps amend the
 * stored record.
 */
#include "tools/ripcd/kept_facts.h"

#include "tools/cdxa/disc_names.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vellisk::ripcd {

namespace {

// The record's own fields as cdxa::KeptRecord holds them.
cdxa::KeptRecord KeptOf(const std::vector<uint8_t>& bytes, bool file) {
  cdxa::KeptRecord kept;
  // A record shorter than its fixed head, an empty one included, gives the default fields.
  if (bytes.size() < sizeof(cdxa::DirectoryRecordHead)) return kept;
  std::memcpy(&kept.recorded, bytes.data() + 18, sizeof(kept.recorded));
  kept.flags = bytes[25];
  const size_t nameLength = bytes[32];
  // The system use area follows the name, after a pad byte when the name's length is even: 9
  // characters give 33 + 9 = 42, 12 give 33 + 12 + 1 = 46.
  const size_t use = sizeof(cdxa::DirectoryRecordHead) + nameLength + (nameLength % 2 == 0);
  // The size test comes first, so the signature is read only where a whole XA field fits.
  kept.hasXa = use + sizeof(cdxa::XaSystemUse) <= bytes.size() && bytes[use + 6] == 'X' &&
               bytes[use + 7] == 'A';
  if (kept.hasXa) {
    kept.xaAttributes = uint16_t(bytes[use + 4] << 8 | bytes[use + 5]);
    kept.xaFileNumber = bytes[use + 8];
  }
  if (file) {
    const std::string identifier(reinterpret_cast<const char*>(bytes.data() + 33), nameLength);
    // "MAIN.EXE;2" gives version 2; a name without a semicolon gives 0.
    const size_t semicolon = identifier.find(';');
    kept.version = semicolon == std::string::npos
                       ? 0
                       : uint32_t(std::strtoul(identifier.c_str() + semicolon + 1, nullptr, 10));
  }
  return kept;
}

// The record as buildcd writes it with these fields: empty when it is the same bytes, else what
// differs, to name.
std::string RecordDifference(const std::vector<uint8_t>& bytes, const std::string& identifier,
                             const cdxa::KeptRecord& kept, const cdxa::KeptVolume::Ids& ids) {
  if (!kept.hasXa) return "it carries no XA field, buildcd writes one";
  // The loop below uses one position for both records, so their lengths must agree before it.
  if (bytes.size() != cdxa::DirectoryRecordSize(identifier.size()))
    return "it is " + std::to_string(bytes.size()) + " bytes long, buildcd writes " +
           std::to_string(cdxa::DirectoryRecordSize(identifier.size()));
  cdxa::DirectoryRecordFacts facts;
  facts.identifier = identifier;
  // Extent and length come from the record itself, so a file that moves or grows in the rebuild is
  // not reported here.
  facts.extent = cdxa::GetLittle32(bytes.data() + 2);
  facts.dataLength = cdxa::GetLittle32(bytes.data() + 10);
  facts.flags = kept.flags;
  facts.xaAttributes = kept.xaAttributes;
  facts.xaFileNumber = kept.xaFileNumber;
  std::vector<uint8_t> ours(bytes.size());
  cdxa::WriteDirectoryRecord(ours.data(), facts, kept.recorded);
  const size_t use = sizeof(cdxa::DirectoryRecordHead) + identifier.size() + (identifier.size() % 2 == 0);
  // The ids are not among the facts given to WriteDirectoryRecord, so they are put over its
  // output; set earlier, they could be overwritten.
  cdxa::PutBig16(ours.data() + use, ids.group);
  cdxa::PutBig16(ours.data() + use + 2, ids.owner);
  std::string differ;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (ours[at] == bytes[at]) continue;
    char text[64];
    std::snprintf(text, sizeof(text), "%sbyte %u is 0x%02x, buildcd writes 0x%02x",
                  differ.empty() ? "" : ", ", unsigned(at), bytes[at], ours[at]);
    differ += text;
  }
  return differ;
}

} // namespace

cdxa::KeptVolume GatherKept(const DiscImage& image, const RippedVolume& volume,
                            const std::vector<RippedFile>& ripped, const ListPlan& plan,
                            const std::vector<KeptRun>& runs, std::vector<std::string>& losses) {
  cdxa::KeptVolume kept;
  kept.trackSectors = image.facts().sectors;
  kept.partsEnd = plan.endSector;
  kept.space = volume.volumeSectors;
  image.ReadBlocks(cdxa::kVolumeDescriptorSector, 1, kept.descriptor.data());
  for (size_t i = 0; i < kept.descriptor.size(); ++i)
    if (cdxa::IsLayoutByte(i)) kept.descriptor[i] = 0;
  // With 1 sector a table the expected places are 18, 19, 20 and 21, with 2 they are 18, 20, 22
  // and 24; a count of 0 is taken as 1, or all four would be expected at 18.
  const uint32_t tableSectors = std::max<uint32_t>(1, volume.pathTableSectors);
  bool tablesAsBuilt = true;
  for (uint32_t i = 0; i < 4; ++i) {
    kept.pathTables[i] = volume.pathTables[i];
    tablesAsBuilt = tablesAsBuilt &&
                    volume.pathTables[i] == cdxa::kVolumeDescriptorSector + 2 + i * tableSectors;
  }
  if (!tablesAsBuilt)
    losses.push_back("the path tables' places (sectors " + std::to_string(volume.pathTables[0]) +
                     ", " + std::to_string(volume.pathTables[1]) + ", " +
                     std::to_string(volume.pathTables[2]) + " and " +
                     std::to_string(volume.pathTables[3]) +
                     "): buildcd puts all four one after the other from sector 18");

  size_t unlike = 0;
  std::string firstUnlike;
  const auto add = [&](const std::string& path, const std::vector<uint8_t>& bytes,
                       const std::string& identifier, bool file) {
    // An empty record leaves no entry in kept.records, which the step that sets a file's form
    // tests for.
    if (bytes.empty()) return;
    cdxa::KeptRecord record = KeptOf(bytes, file);
    std::string written = identifier;
    if (file && record.version != 1) {
      // buildcd writes ";1"; a one-digit version takes its place.
      const std::string version = std::to_string(record.version);
      // "A.BIN;1" becomes "A.BIN;2" for version 2; a version of two digits is left as 1 and so
      // shows up as a difference.
      if (version.size() == 1) written.back() = version[0];
    }
    if (record.hasXa) {
      // The XA field's group and owner ids, which buildcd writes as 0.
      const size_t use = sizeof(cdxa::DirectoryRecordHead) + bytes[32] + (bytes[32] % 2 == 0);
      const cdxa::KeptVolume::Ids ids{uint16_t(bytes[use] << 8 | bytes[use + 1]),
                                      uint16_t(bytes[use + 2] << 8 | bytes[use + 3])};
      if (ids.group != 0 || ids.owner != 0) kept.ids[path] = ids;
    }
    // Ids other than 0 are already stored by now, so they are passed on and do not count as a
    // difference.
    const std::string differ = RecordDifference(
        bytes, written, record, kept.ids.count(path) ? kept.ids[path] : cdxa::KeptVolume::Ids{});
    // Every unlike record is counted, but only the first is described in the loss line.
    if (!differ.empty() && unlike++ == 0) firstUnlike = "\\" + path + ": " + differ;
    kept.records[path] = record;
  };
  for (size_t i = 0; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (entry.isDirectory) {
      // A directory's own record is named by the single byte 0 and its parent's by the byte 1; the
      // count constructor is needed because a "\0" literal would make an empty string.
      add(cdxa::KeptRecordPath(entry.path, "."), entry.selfRecord, std::string(1, '\0'), false);
      add(cdxa::KeptRecordPath(entry.path, ".."), entry.parentRecord, std::string(1, '\1'), false);
    }
    // The root has no record in a parent directory, only the two above.
    if (i == 0) continue;
    const std::string identifier = RebuiltIdentifier(entry);
    // Only the name is stored, cut before the semicolon; the version stays in the record.
    if (!entry.isDirectory && identifier != cdxa::FileIdentifier(entry.name))
      kept.identifiers[entry.path] = identifier.substr(0, identifier.find(';'));
    add(entry.path, entry.record, identifier, !entry.isDirectory);
    // The count test keeps operator[] from creating a record for a file whose own was empty.
    if (!entry.isDirectory && entry.audioTrack == 0 && ripped[i].carried &&
        kept.records.count(entry.path)) {
      cdxa::KeptRecord& record = kept.records[entry.path];
      record.form = entry.stream ? cdxa::KeptRecord::Form::Stream : cdxa::KeptRecord::Form::Data;
      record.fileSize = ripped[i].length;
      record.knowsFileSize = true;
    }
    // A file of 0 bytes keeps the sector its record names; buildcd would name sector 0.
    if (!entry.isDirectory && entry.audioTrack == 0 && entry.size == 0 && entry.extent != 0)
      kept.emptyExtents[entry.path] = entry.extent;
    // A stream recorded with another length than its ripped file's keeps it, and the sectors
    // that length takes; one recorded as its bytes that ends before that length's blocks keeps
    // its own sectors.
    const bool endsEarly = entry.stream && entry.bytesEndEarly;
    // A differing length is enough for any carried file, stream or not; only the early end asks
    // for a stream.
    if (!entry.isDirectory && ripped[i].carried && (ripped[i].length != entry.size || endsEarly)) {
      cdxa::KeptRecord& record = kept.records[entry.path];
      record.keepsSize = true;
      record.recordedSize = entry.size;
      record.fileSize = ripped[i].length;
      record.sectors = endsEarly ? SpanOf(entry) : 0;
    }
  }
  // The original's order of the records, where it is not the one buildcd sorts them into.
  for (const VolumeEntry& directory : volume.entries) {
    if (!directory.isDirectory) continue;
    const RebuiltRecords records = RebuiltRecordsOf(volume, directory);
    // Places count from 1 and are stored only for a directory out of sorted order: children B, A
    // give B place 1 and A place 2.
    if (!records.placed) continue;
    for (size_t i = 0; i < records.children.size(); ++i)
      kept.places[volume.entries[records.children[i]].path] = uint32_t(i + 1);
  }
  if (unlike > 0)
    losses.push_back(std::to_string(unlike) +
                     " directory records as the image has them, their fields kept but not all "
                     "their bytes (" +
                     firstUnlike + (unlike > 1 ? "; and others" : "") + ")");
  // KeptRunPath also rests on the name that WriteKeptRuns gives the file, so the list and the
  // folder agree.
  for (const KeptRun& run : runs)
    kept.sectors.push_back({run.first, run.count, run.unnamed, KeptRunPath(run)});
  return kept;
}

} // namespace vellisk::ripcd
