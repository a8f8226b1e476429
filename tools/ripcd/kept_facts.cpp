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
  if (bytes.size() < sizeof(cdxa::DirectoryRecordHead)) return kept;
  std::memcpy(&kept.recorded, bytes.data() + 18, sizeof(kept.recorded));
  kept.flags = bytes[25];
  const size_t nameLength = bytes[32];
  const size_t use = sizeof(cdxa::DirectoryRecordHead) + nameLength + (nameLength % 2 == 0);
  kept.hasXa = use + sizeof(cdxa::XaSystemUse) <= bytes.size() && bytes[use + 6] == 'X' &&
               bytes[use + 7] == 'A';
  if (kept.hasXa) {
    kept.xaAttributes = uint16_t(bytes[use + 4] << 8 | bytes[use + 5]);
    kept.xaFileNumber = bytes[use + 8];
  }
  if (file) {
    const std::string identifier(reinterpret_cast<const char*>(bytes.data() + 33), nameLength);
    const size_t semicolon = identifier.find(';');
    kept.version = semicolon == std::string::npos
                       ? 0
                       : uint32_t(std::strtoul(identifier.c_str() + semicolon + 1, nullptr, 10));
  }
  return kept;
}

// The record as buildcd writes it with these fields: the same bytes, or a loss to name.
bool WrittenAlike(const std::vector<uint8_t>& bytes, const std::string& identifier,
                  const cdxa::KeptRecord& kept) {
  if (!kept.hasXa || bytes.size() != cdxa::DirectoryRecordSize(identifier.size())) return false;
  cdxa::DirectoryRecordFacts facts;
  facts.identifier = identifier;
  facts.extent = cdxa::GetLittle32(bytes.data() + 2);
  facts.dataLength = cdxa::GetLittle32(bytes.data() + 10);
  facts.flags = kept.flags;
  facts.xaAttributes = kept.xaAttributes;
  facts.xaFileNumber = kept.xaFileNumber;
  std::vector<uint8_t> ours(bytes.size());
  cdxa::WriteDirectoryRecord(ours.data(), facts, kept.recorded);
  return ours == bytes;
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
    if (bytes.empty()) return;
    cdxa::KeptRecord record = KeptOf(bytes, file);
    std::string written = identifier;
    if (file && record.version != 1) {
      // buildcd writes ";1"; a one-digit version takes its place.
      const std::string version = std::to_string(record.version);
      if (version.size() == 1) written.back() = version[0];
    }
    if (!WrittenAlike(bytes, written, record) && unlike++ == 0) firstUnlike = path;
    kept.records[path] = record;
  };
  for (size_t i = 0; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (entry.isDirectory) {
      add(cdxa::KeptRecordPath(entry.path, "."), entry.selfRecord, std::string(1, '\0'), false);
      add(cdxa::KeptRecordPath(entry.path, ".."), entry.parentRecord, std::string(1, '\1'), false);
    }
    if (i == 0) continue;
    const std::string identifier =
        entry.isDirectory ? entry.name : cdxa::FileIdentifier(entry.name);
    add(entry.path, entry.record, identifier, !entry.isDirectory);
    if (!entry.isDirectory && ripped[i].carried && kept.records.count(entry.path))
      kept.records[entry.path].form =
          entry.stream ? cdxa::KeptRecord::Form::Stream : cdxa::KeptRecord::Form::Data;
    // A stream recorded with another length than its ripped file's keeps it, and the sectors
    // that length takes.
    if (!entry.isDirectory && ripped[i].carried && ripped[i].length != entry.size) {
      cdxa::KeptRecord& record = kept.records[entry.path];
      record.keepsSize = true;
      record.recordedSize = entry.size;
      record.fileSize = ripped[i].length;
    }
  }
  if (unlike > 0)
    losses.push_back(std::to_string(unlike) + " directory records as the image has them (" +
                     firstUnlike + (unlike > 1 ? " and others" : "") +
                     "): their fields are kept, buildcd writes their bytes its own way");
  for (const KeptRun& run : runs)
    kept.sectors.push_back({run.first, run.count, run.unnamed, KeptRunPath(run)});
  return kept;
}

} // namespace vellisk::ripcd
