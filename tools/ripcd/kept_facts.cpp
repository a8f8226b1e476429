#include "tools/ripcd/kept_facts.h"

#include "tools/cdxa/disc_names.h"
#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_head.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vellisk::ripcd {

namespace {

constexpr uint8_t kEnd = cdxa::kSubmodeEndOfFile | cdxa::kSubmodeEndOfRecord;
constexpr uint32_t kChunkSectors = 448;

bool IsZero(const uint8_t* at, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (at[i] != 0) return false;
  return true;
}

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

// The record as buildcd writes it with these fields: empty when it is the same bytes, else what
// differs, to name.
std::string RecordDifference(const std::vector<uint8_t>& bytes, const std::string& identifier,
                             const cdxa::KeptRecord& kept, const cdxa::KeptVolume::Ids& ids) {
  if (!kept.hasXa) return "it carries no XA field, buildcd writes one";
  if (bytes.size() != cdxa::DirectoryRecordSize(identifier.size()))
    return "it is " + std::to_string(bytes.size()) + " bytes long, buildcd writes " +
           std::to_string(cdxa::DirectoryRecordSize(identifier.size()));
  cdxa::DirectoryRecordFacts facts;
  facts.identifier = identifier;
  facts.extent = cdxa::GetLittle32(bytes.data() + 2);
  facts.dataLength = cdxa::GetLittle32(bytes.data() + 10);
  facts.flags = kept.flags;
  facts.xaAttributes = kept.xaAttributes;
  facts.xaFileNumber = kept.xaFileNumber;
  std::vector<uint8_t> ours(bytes.size());
  cdxa::WriteDirectoryRecord(ours.data(), facts, kept.recorded);
  const size_t use = sizeof(cdxa::DirectoryRecordHead) + identifier.size() + (identifier.size() % 2 == 0);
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

SectorAudit::SectorAudit(const DiscImage& image, const RippedVolume& volume, bool systemAreaBlocks)
    : image_(image), expect_(image.facts().sectors, Unnamed),
      lastBytes_(image.facts().sectors, uint32_t(cdxa::kForm1DataSize)),
      seen_(image.facts().sectors, false) {
  const unsigned helpers = toolsystem::AvailableProcessors();
  for (unsigned i = 1; i < helpers && image.facts().raw; ++i)
    workers_.emplace_back([this] { Work(); });
  if (systemAreaBlocks) {
    Mark(0, cdxa::kSystemAreaSectors, Blocks, Blocks);
  } else {
    // The four sectors past the LICENSE file's twelve are buildcd's empty padding, which names
    // nothing: what another tool put there (the end of a licence mastered as Form 1 data) is
    // kept as a gap, and written back in place of the padding.
    Mark(0, cdxa::kSystemAreaXaSectors, Given, Given);
  }
  Mark(cdxa::kVolumeDescriptorSector, 1, Record, Record);
  Mark(cdxa::kVolumeDescriptorSector + 1, 1, BlocksEnd, BlocksEnd);
  for (uint32_t place : volume.pathTables)
    if (place != 0) Mark(place, volume.pathTableSectors, Blocks, BlocksEnd);
  for (const VolumeEntry& entry : volume.entries)
    if (entry.isDirectory && SpanOf(entry) > 0)
      Mark(entry.extent, SpanOf(entry), Blocks, BlocksEnd);
}

void SectorAudit::MarkFile(const VolumeEntry& entry) {
  const uint32_t span = SpanOf(entry);
  if (span == 0) return;
  Forget(entry.extent, span);
  if (entry.stream) {
    Mark(entry.extent, entry.streamSectors, Stream, Stream);
    Mark(entry.extent + entry.streamSectors, span - entry.streamSectors, Empty, Empty);
  } else {
    Mark(entry.extent, span, FileData, FileEnd);
    if (uint64_t(entry.extent) + span <= lastBytes_.size())
      lastBytes_[entry.extent + span - 1] =
          uint32_t(entry.size - uint64_t(span - 1) * cdxa::kLogicalBlockSize);
  }
}

SectorAudit::~SectorAudit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void SectorAudit::Work() {
  toolsystem::PageBuffer raw; // the sectors read again here: the caller's buffer is its own
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    std::string failure;
    try {
      image_.Read(job.first, job.count, raw);
      Judge(job, raw.data());
    } catch (const RipError& error) {
      failure = error.what();
    }
    lock.lock();
    if (!failure.empty() && failure_.empty()) failure_ = failure;
    --busy_;
    done_.notify_all();
  }
}

void SectorAudit::Judge(const Job& job, const uint8_t* raw) {
  std::vector<Found> found;
  for (uint32_t i = 0; i < job.count; ++i) {
    if (!job.judge[i]) continue;
    const uint8_t* bytes = raw + size_t(i) * cdxa::kRawSectorSize;
    if (!AsBuilt(job.first + i, bytes))
      found.push_back({job.first + i, std::vector<uint8_t>(bytes, bytes + cdxa::kRawSectorSize)});
  }
  if (found.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (Found& one : found) found_.push_back(std::move(one));
}

void SectorAudit::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
  if (!failure_.empty()) throw RipError(failure_);
}

// The sectors are judged anew: what was kept of them goes.
void SectorAudit::Forget(uint32_t first, uint32_t count) {
  const uint64_t end = uint64_t(first) + count;
  bool seen = false;
  for (uint64_t s = first; s < end && s < seen_.size() && !seen; ++s) seen = seen_[s];
  if (!seen) return; // told before its sectors were read: nothing to forget
  Drain();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    found_.erase(
        std::remove_if(found_.begin(), found_.end(),
                       [&](const Found& one) { return one.sector >= first && one.sector < end; }),
        found_.end());
  }
  for (uint64_t s = first; s < end && s < seen_.size(); ++s) seen_[s] = false;
}
void SectorAudit::Mark(uint32_t first, uint32_t count, Expect expect, Expect last) {
  for (uint32_t i = 0; i < count && uint64_t(first) + i < expect_.size(); ++i)
    expect_[first + i] = i + 1 == count ? last : expect;
}

bool SectorAudit::AsBuilt(uint32_t sector, const uint8_t* raw) const {
  uint8_t ours[cdxa::kRawSectorSize];
  std::memcpy(ours, raw, sizeof(ours));
  const auto form1 = [&](uint8_t submode) {
    cdxa::WriteSectorHead(ours, sector, {0, 0, submode, 0});
    cdxa::EncodeForm1(ours);
  };
  switch (Expect(expect_[sector])) {
  case Unnamed:
  case Empty:
    std::memset(ours, 0, sizeof(ours));
    cdxa::WriteSectorHead(ours, sector, {0, 0, cdxa::kSubmodeForm2, 0});
    cdxa::EncodeForm2(ours);
    break;
  case Given: cdxa::WriteSyncAndAddress(ours, sector); break;
  case Blocks:
  case FileData: form1(cdxa::kSubmodeData); break;
  case BlocksEnd: form1(cdxa::kSubmodeData | kEnd); break;
  case Record: form1(cdxa::kSubmodeData | cdxa::kSubmodeEndOfRecord); break;
  case FileEnd: {
    const uint32_t bytes = lastBytes_[sector];
    std::memset(ours + cdxa::kUserDataOffset + bytes, 0, cdxa::kForm1DataSize - bytes);
    form1(cdxa::kSubmodeData | kEnd);
    break;
  }
  case Stream:
    cdxa::WriteSyncAndAddress(ours, sector);
    if (!(ours[cdxa::kSubheaderOffset + 2] & cdxa::kSubmodeForm2))
      cdxa::EncodeForm1(ours);
    else if (!IsZero(ours + cdxa::kForm2EdcOffset, 4))
      cdxa::EncodeForm2(ours);
    break;
  }
  return std::memcmp(ours, raw, sizeof(ours)) == 0;
}

void SectorAudit::See(uint32_t first, uint32_t count, const uint8_t* raw) {
  if (!image_.facts().raw) return; // a .iso holds no codes
  Job job;
  job.first = first;
  job.count = count;
  job.judge.assign(count, false);
  bool any = false;
  for (uint32_t i = 0; i < count && uint64_t(first) + i < seen_.size(); ++i)
    if (!seen_[first + i]) seen_[first + i] = job.judge[i] = any = true;
  if (!any) return;
  if (workers_.empty()) {
    Judge(job, raw);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SectorAudit::Finish() {
  if (!image_.facts().raw) return;
  toolsystem::PageBuffer raw;
  const uint32_t total = uint32_t(seen_.size());
  for (uint32_t first = 0; first < total;) {
    while (first < total && seen_[first]) ++first;
    uint32_t end = first;
    while (end < total && !seen_[end] && end - first < kChunkSectors) ++end;
    if (end == first) break;
    if (workers_.empty()) image_.Read(first, end - first, raw);
    See(first, end - first, raw.data());
    first = end;
  }
  Drain();
  std::sort(found_.begin(), found_.end(),
            [](const Found& a, const Found& b) { return a.sector < b.sector; });
  runs_.clear();
  unnamed_ = codes_ = systemArea_ = 0;
  for (const Found& one : found_) {
    const bool unnamed = expect_[one.sector] == Unnamed;
    if (runs_.empty() || runs_.back().first + runs_.back().count != one.sector ||
        runs_.back().unnamed != unnamed)
      runs_.push_back({one.sector, 0, unnamed, {}});
    Run& run = runs_.back();
    run.bytes.insert(run.bytes.end(), one.bytes.begin(), one.bytes.end());
    ++run.count;
    ++(unnamed ? unnamed_ : codes_);
    if (unnamed && one.sector < cdxa::kSystemAreaSectors) ++systemArea_;
  }
  found_.clear();
}

std::string KeptRunPath(const SectorAudit::Run& run) {
  char name[64];
  std::snprintf(name, sizeof(name), "keep\\%s_%06u.raw", run.unnamed ? "gap" : "sector",
                unsigned(run.first));
  return name;
}

cdxa::KeptVolume GatherKept(const DiscImage& image, const RippedVolume& volume,
                            const std::vector<RippedFile>& ripped, const ListPlan& plan,
                            const SectorAudit& audit, std::vector<std::string>& losses) {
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
    if (record.hasXa) {
      // The XA field's group and owner ids, which buildcd writes as 0.
      const size_t use = sizeof(cdxa::DirectoryRecordHead) + bytes[32] + (bytes[32] % 2 == 0);
      const cdxa::KeptVolume::Ids ids{uint16_t(bytes[use] << 8 | bytes[use + 1]),
                                      uint16_t(bytes[use + 2] << 8 | bytes[use + 3])};
      if (ids.group != 0 || ids.owner != 0) kept.ids[path] = ids;
    }
    const std::string differ = RecordDifference(
        bytes, written, record, kept.ids.count(path) ? kept.ids[path] : cdxa::KeptVolume::Ids{});
    if (!differ.empty() && unlike++ == 0) firstUnlike = "\\" + path + ": " + differ;
    kept.records[path] = record;
  };
  for (size_t i = 0; i < volume.entries.size(); ++i) {
    const VolumeEntry& entry = volume.entries[i];
    if (entry.isDirectory) {
      add(cdxa::KeptRecordPath(entry.path, "."), entry.selfRecord, std::string(1, '\0'), false);
      add(cdxa::KeptRecordPath(entry.path, ".."), entry.parentRecord, std::string(1, '\1'), false);
    }
    if (i == 0) continue;
    const std::string identifier = RebuiltIdentifier(entry);
    if (!entry.isDirectory && identifier != cdxa::FileIdentifier(entry.name))
      kept.identifiers[entry.path] = identifier.substr(0, identifier.find(';'));
    add(entry.path, entry.record, identifier, !entry.isDirectory);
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
    // that length takes.
    if (!entry.isDirectory && ripped[i].carried && ripped[i].length != entry.size) {
      cdxa::KeptRecord& record = kept.records[entry.path];
      record.keepsSize = true;
      record.recordedSize = entry.size;
      record.fileSize = ripped[i].length;
    }
  }
  // The original's order of the records, where it is not the one buildcd sorts them into.
  for (const VolumeEntry& directory : volume.entries) {
    if (!directory.isDirectory) continue;
    const RebuiltRecords records = RebuiltRecordsOf(volume, directory);
    if (!records.placed) continue;
    for (size_t i = 0; i < records.children.size(); ++i)
      kept.places[volume.entries[records.children[i]].path] = uint32_t(i + 1);
  }
  if (unlike > 0)
    losses.push_back(std::to_string(unlike) +
                     " directory records as the image has them, their fields kept but not all "
                     "their bytes (" +
                     firstUnlike + (unlike > 1 ? "; and others" : "") + ")");
  for (const SectorAudit::Run& run : audit.runs())
    kept.sectors.push_back({run.first, run.count, run.unnamed, KeptRunPath(run)});
  return kept;
}

} // namespace vellisk::ripcd
