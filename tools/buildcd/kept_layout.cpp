#include "tools/buildcd/kept_layout.h"

#include "tools/buildcd/source_files.h"
#include "tools/cdxa/sector_format.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

namespace vellisk::buildcd {

namespace fs = std::filesystem;

namespace {

// Every directory and file of the hierarchy by its path below the root, as keep.txt names them.
void PathsOf(const Entry& directory, const std::string& path,
             std::map<const Entry*, std::string>& paths) {
  paths[&directory] = path;
  for (const Entry& child : directory.children) {
    const std::string childPath = cdxa::KeptRecordPath(path, child.name);
    if (child.isDirectory)
      PathsOf(child, childPath, paths);
    else
      paths[&child] = childPath;
  }
}

const cdxa::KeptRecord* Find(const KeptImage& kept, const std::string& path) {
  const auto found = kept.volume.records.find(path);
  return found == kept.volume.records.end() ? nullptr : &found->second;
}

// The records of one directory as the layout wrote them, given the kept fields.
void PatchRecords(const KeptImage& kept, LaidOutDirectory& directory, const std::string& path,
                  std::vector<std::string>& lost) {
  std::vector<uint8_t>& bytes = directory.records;
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t length = bytes[at];
    if (length == 0) {
      at = (at / cdxa::kLogicalBlockSize + 1) * cdxa::kLogicalBlockSize;
      continue;
    }
    uint8_t* record = bytes.data() + at;
    at += length;
    const size_t nameLength = record[32];
    std::string identifier(reinterpret_cast<const char*>(record + 33), nameLength);
    const bool file = !(record[25] & cdxa::kFlagDirectory);
    std::string name = identifier == std::string(1, '\0')   ? "."
                       : identifier == std::string(1, '\1') ? ".."
                                                            : identifier;
    if (file) name.erase(name.find(';'));
    if (file && !name.empty() && name.back() == '.') name.pop_back();
    const cdxa::KeptRecord* keptRecord = Find(kept, cdxa::KeptRecordPath(path, name));
    if (!keptRecord) continue;
    std::memcpy(record + 18, &keptRecord->recorded, sizeof(keptRecord->recorded));
    record[25] = keptRecord->flags;
    const size_t use = 33 + nameLength + (nameLength % 2 == 0);
    if (keptRecord->hasXa) {
      const auto ids = kept.volume.ids.find(cdxa::KeptRecordPath(path, name));
      if (ids != kept.volume.ids.end()) {
        cdxa::PutBig16(record + use, ids->second.group);
        cdxa::PutBig16(record + use + 2, ids->second.owner);
      }
      cdxa::PutBig16(record + use + 4, keptRecord->xaAttributes);
      record[use + 8] = keptRecord->xaFileNumber;
    } else {
      lost.push_back("the record of \\" + cdxa::KeptRecordPath(path, name) +
                     " carried no XA field; it has one now");
    }
    if (file && keptRecord->version != 1) {
      if (keptRecord->version >= 1 && keptRecord->version <= 9)
        record[33 + nameLength - 1] = uint8_t('0' + keptRecord->version);
      else
        lost.push_back("the version " + std::to_string(keptRecord->version) + " of \\" +
                       cdxa::KeptRecordPath(path, name) + "; it is 1 now");
    }
  }
}

bool IsForm1(SectorCode code) { return code == SectorCode::Form1; }

void FormsBelow(KeptImage& kept, Entry& directory, const std::string& path) {
  for (Entry& child : directory.children) {
    const std::string childPath = cdxa::KeptRecordPath(path, child.name);
    // The record's name and place belong to its directory: they stand whatever the file holds.
    const auto place = kept.volume.places.find(childPath);
    if (place != kept.volume.places.end()) child.keptPlace = place->second;
    const auto identifier = kept.volume.identifiers.find(childPath);
    if (!child.isDirectory && identifier != kept.volume.identifiers.end())
      child.keptIdentifier = identifier->second + ";1";
    if (child.isDirectory) {
      FormsBelow(kept, child, childPath);
      continue;
    }
    const cdxa::KeptRecord* record = Find(kept, childPath);
    if (!record || child.audioTrack > 0) continue;
    if (record->knowsFileSize) {
      // A file that no longer holds what the rip wrote is the user's: nothing kept of it holds.
      std::error_code failed;
      const auto size = fs::file_size(fs::path(SystemPathOf(child.source)), failed);
      if (failed || size != record->fileSize) {
        kept.volume.records.erase(childPath);
        kept.volume.emptyExtents.erase(childPath);
        kept.volume.ids.erase(childPath);
        continue;
      }
    }
    if (record->form == cdxa::KeptRecord::Form::Data) {
      child.kind = SourceKind::Plain;
    } else if (record->form == cdxa::KeptRecord::Form::Stream) {
      std::error_code failed;
      const auto size = fs::file_size(fs::path(SystemPathOf(child.source)), failed);
      if (!failed && size % cdxa::kXaSectorSize == 0) child.kind = SourceKind::Xa;
    }
  }
}

} // namespace

bool ReadKeepLine(const DescriptionLine& line, KeepReference& reference) {
  if (line.keyword != "Keep" && line.keyword != "OptionalKeep") return false;
  if (!reference.path.empty()) throw DescriptionError(line.origin, "a second keep file");
  reference.path = PathArgument(line);
  reference.optional = line.keyword == "OptionalKeep";
  reference.origin = line.origin;
  return true;
}

std::optional<KeptImage> LoadKept(const KeepReference& reference) {
  if (reference.path.empty()) return std::nullopt;
  const fs::path path(SystemPathOf(reference.path));
  std::error_code failed;
  if (reference.optional && !fs::exists(path, failed)) return std::nullopt;
  KeptImage kept;
  try {
    const std::vector<uint8_t> text = ReadSmallFile(reference.path, reference.origin);
    kept.volume = cdxa::ReadKeptVolume(std::string(text.begin(), text.end()), reference.path);
  } catch (const cdxa::KeepError& error) {
    throw DescriptionError(reference.origin, error.what());
  }
  const fs::path folder = path.parent_path();
  for (const cdxa::KeptSectors& run : kept.volume.sectors) {
    const std::string file = (folder / fs::path(SystemPathOf(run.path))).string();
    std::vector<uint8_t> bytes = ReadSmallFile(file, reference.origin);
    if (bytes.size() != size_t(run.count) * cdxa::kRawSectorSize)
      throw DescriptionError(reference.origin,
                             "\"" + file + "\" holds " + std::to_string(bytes.size()) +
                                 " bytes, not the " + std::to_string(run.count) +
                                 " raw sectors of 2352 bytes that keep.txt names");
    kept.sectors.push_back({run.first, run.count, std::move(bytes), run.gap});
  }
  return kept;
}

void ApplyKeptForms(KeptImage& kept, Entry& root) { FormsBelow(kept, root, ""); }

void ApplyKeptSizes(const KeptImage& kept, VolumeLayout& layout) {
  std::map<const Entry*, std::string> paths;
  PathsOf(*layout.directories[0].entry, "", paths);
  for (LaidOutFile& file : layout.files) {
    const cdxa::KeptRecord* record = Find(kept, paths[file.entry]);
    if (!record || !record->keepsSize || file.size != record->fileSize) continue;
    file.size = record->recordedSize;
    file.sectors = record->sectors != 0 ? std::max(record->sectors, file.streamSectors)
                                        : std::max(cdxa::BlocksFor(file.size), file.streamSectors);
  }
}

void ApplyKeptExtents(const KeptImage& kept, VolumeLayout& layout) {
  if (kept.volume.emptyExtents.empty()) return;
  std::map<const Entry*, std::string> paths;
  PathsOf(*layout.directories[0].entry, "", paths);
  for (LaidOutFile& file : layout.files) {
    if (file.size != 0 || file.entry->audioTrack > 0) continue;
    const auto found = kept.volume.emptyExtents.find(paths[file.entry]);
    if (found != kept.volume.emptyExtents.end()) file.extent = found->second;
  }
}

void ApplyKeptTrack(const KeptImage& kept, const VolumeLayout& layout, DiscDescription& disc) {
  const cdxa::KeptVolume& volume = kept.volume;
  const int64_t grown = int64_t(layout.volumeSectors) - int64_t(volume.partsEnd);
  const int64_t track = int64_t(volume.trackSectors) + grown;
  if (volume.trackSectors != 0 && track >= int64_t(layout.volumeSectors)) {
    disc.emptySectors = uint32_t(track - layout.volumeSectors);
    disc.postGapSectors = 0;
  }
}

std::vector<std::string> ApplyKept(const KeptImage& kept, VolumeLayout& layout) {
  std::vector<std::string> lost;
  const cdxa::KeptVolume& volume = kept.volume;
  const int64_t grown = int64_t(layout.volumeSectors) - int64_t(volume.partsEnd);

  uint8_t* pvd = layout.descriptors.data();
  // Only the bytes that keep.txt gives: a keep file without descriptor lines leaves the build's.
  for (size_t i = 0; i < cdxa::kLogicalBlockSize; ++i)
    if (!cdxa::IsLayoutByte(i) && volume.descriptorKept[i]) pvd[i] = volume.descriptor[i];
  const int64_t space = int64_t(volume.space) + grown;
  if (volume.space != 0 && space > 0 && space <= int64_t(UINT32_MAX))
    cdxa::PutBoth32(reinterpret_cast<cdxa::PrimaryVolumeDescriptor*>(pvd)->volumeSpaceSize,
                    uint32_t(space));

  const uint32_t ours[4] = {layout.lPath, layout.optionalLPath, layout.mPath, layout.optionalMPath};
  const bool tablesSaid = std::any_of(std::begin(volume.pathTables), std::end(volume.pathTables),
                                      [](uint32_t place) { return place != 0; });
  if (tablesSaid && !std::equal(std::begin(ours), std::end(ours), std::begin(volume.pathTables))) {
    std::string places;
    for (uint32_t place : volume.pathTables) places += " " + std::to_string(place);
    lost.push_back(
        "the path tables' places (sectors" + places +
        " on the original, 0 for none): this build puts the four of them from sector 18");
  }

  std::map<const Entry*, std::string> paths;
  PathsOf(*layout.directories[0].entry, "", paths);
  for (LaidOutDirectory& directory : layout.directories)
    PatchRecords(kept, directory, paths[directory.entry], lost);
  return lost;
}

void KeptSectorWriter::Put(uint32_t sector, uint8_t* raw, SectorCode& code, bool empty,
                           size_t dataBytes) {
  if (!kept_) return;
  const auto& runs = kept_->sectors;
  while (next_ < runs.size() && runs[next_].first + runs[next_].count <= sector) ++next_;
  if (next_ == runs.size() || runs[next_].first > sector) return;
  const uint8_t* keptSector =
      runs[next_].bytes.data() + size_t(sector - runs[next_].first) * cdxa::kRawSectorSize;
  // Form 1: the same data where the file gives it (past a file's end another tool may have left
  // bytes of its own); otherwise the same sub-header and 2324 bytes.
  const bool same =
      IsForm1(code) ? std::memcmp(raw + cdxa::kUserDataOffset, keptSector + cdxa::kUserDataOffset,
                                  dataBytes) == 0
                    : std::memcmp(raw + cdxa::kSubheaderOffset, keptSector + cdxa::kSubheaderOffset,
                                  cdxa::kForm2EdcOffset - cdxa::kSubheaderOffset) == 0;
  if (!same && !(empty && runs[next_].gap)) return;
  std::memcpy(raw, keptSector, cdxa::kRawSectorSize);
  code = SectorCode::None;
}

} // namespace vellisk::buildcd
