#include "tools/ripcd/rip_writer.h"

#include "discrules/list_arithmetic.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kChunkSectors = 448; // about 1 MiB a read
constexpr uint8_t kEmptySubheader[8] = {0, 0, cdxa::kSubmodeForm2, 0, 0, 0, cdxa::kSubmodeForm2, 0};
constexpr uint8_t kDataSubheader[8] = {0, 0, cdxa::kSubmodeData, 0, 0, 0, cdxa::kSubmodeData, 0};

fs::path NativePath(const fs::path& folder, const std::string& path) {
  fs::path result = folder;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find('\\', begin);
    if (end == std::string::npos) end = path.size();
    if (end > begin) result /= path.substr(begin, end - begin);
    begin = end + 1;
  }
  return result;
}

// Sectors of 2336 bytes that a stream holds: its length counts them when it is a whole number of
// them (as buildcd records a stream), else every sector of its extent is one.
uint32_t StreamSectorsOf(const VolumeEntry& entry) {
  return entry.size % cdxa::kXaSectorSize == 0 ? uint32_t(entry.size / cdxa::kXaSectorSize)
                                               : SpanOf(entry);
}

class Extractor {
public:
  Extractor(const DiscImage& image, const RipProgress& progress)
      : image_(image), progress_(progress) {
    raw_.resize(size_t(kChunkSectors) * image.sectorSize());
    out_.resize(size_t(kChunkSectors) * cdxa::kXaSectorSize);
  }

  void Begin(uint64_t total) { total_ = total; }

  // Writes the file; false when a Form 2 sector turns up in a file taken as Form 1.
  bool Write(const VolumeEntry& entry, const fs::path& target, bool stream) {
    // Through the system's file form: a file named AUX.DAT or NUL.BIN is a file on Windows too.
    toolsystem::FileHandle file(
        toolsystem::CreateOutputFile(toolsystem::FilePathForm(target.string())));
    if (!file) throw RipError("cannot create " + target.string());
    const uint32_t sectors = stream ? StreamSectorsOf(entry) : SpanOf(entry);
    uint64_t left = stream ? uint64_t(sectors) * cdxa::kXaSectorSize : entry.size;
    check_ = 0;
    uint64_t written = 0;
    for (uint32_t done = 0; done < sectors;) {
      const uint32_t count = std::min(kChunkSectors, sectors - done);
      image_.Read(entry.extent + done, count, raw_.data());
      size_t bytes = 0;
      if (!image_.facts().raw) {
        bytes = std::min<uint64_t>(left, size_t(count) * cdxa::kLogicalBlockSize);
        std::memcpy(out_.data(), raw_.data(), bytes);
      } else {
        for (uint32_t i = 0; i < count; ++i) {
          const uint8_t* sector = raw_.data() + size_t(i) * cdxa::kRawSectorSize;
          if (stream) {
            std::memcpy(out_.data() + bytes, sector + cdxa::kSubheaderOffset, cdxa::kXaSectorSize);
            bytes += cdxa::kXaSectorSize;
          } else {
            if (sector[cdxa::kSubheaderOffset + 2] & cdxa::kSubmodeForm2) return false;
            const size_t take = size_t(std::min<uint64_t>(left - bytes, cdxa::kLogicalBlockSize));
            std::memcpy(out_.data() + bytes, sector + cdxa::kUserDataOffset, take);
            bytes += take;
          }
        }
      }
      if (std::fwrite(out_.data(), 1, bytes, file.get()) != bytes)
        throw RipError("cannot write " + target.string());
      // The check byte of the bytes as ripped: what a FILE line's entry will carry.
      check_ ^= discrules::CheckByteOfPiece(out_.data(), bytes, written);
      written += bytes;
      left -= bytes;
      done += count;
      doneSectors_ += count;
      if (progress_) progress_(doneSectors_, total_);
    }
    if (!file.Close()) throw RipError("cannot write " + target.string());
    return true;
  }

  // The exclusive-or of every 512th byte of the file that Write wrote last.
  uint8_t check() const { return check_; }

private:
  const DiscImage& image_;
  const RipProgress& progress_;
  std::vector<uint8_t> raw_;
  std::vector<uint8_t> out_;
  uint64_t total_ = 0;
  uint64_t doneSectors_ = 0;
  uint8_t check_ = 0;
};

} // namespace

std::vector<RippedFile> ExtractFiles(const DiscImage& image, RippedVolume& volume,
                                     const std::string& folder, const RipProgress& progress) {
  std::vector<RippedFile> ripped(volume.entries.size());
  const fs::path root(folder);
  for (size_t i = 0; i < volume.entries.size(); ++i) {
    if (!volume.entries[i].isDirectory) continue;
    const fs::path path = NativePath(root, volume.entries[i].path);
    // Through the system's file form: a folder named PRN or CON is a folder on Windows too.
    if (!toolsystem::CreateFolders(path.string()))
      throw RipError("cannot create the folder " + path.string());
    ripped[i].carried = true;
  }
  // In sector order, so the image is read from its start to its end.
  std::vector<size_t> files;
  uint64_t total = 0;
  for (size_t i = 0; i < volume.entries.size(); ++i)
    if (!volume.entries[i].isDirectory && volume.entries[i].audioTrack == 0) {
      files.push_back(i);
      total += SpanOf(volume.entries[i]);
    }
  std::stable_sort(files.begin(), files.end(), [&](size_t a, size_t b) {
    return volume.entries[a].extent < volume.entries[b].extent;
  });
  Extractor extractor(image, progress);
  extractor.Begin(total);
  for (size_t i : files) {
    VolumeEntry& entry = volume.entries[i];
    if (entry.stream && !image.facts().raw)
      continue; // a .iso keeps 2048 bytes of each sector: no Form 2
    if (entry.audioTrack > 0) continue; // a DA record: tracks.cti names it with its track
    const fs::path target = NativePath(root, entry.path);
    if (!extractor.Write(entry, target, entry.stream)) {
      entry.stream = true;
      extractor.Write(entry, target, true);
    }
    entry.streamSectors = entry.stream ? StreamSectorsOf(entry) : 0;
    ripped[i].carried = true;
    ripped[i].length =
        entry.stream ? entry.streamSectors * uint32_t(cdxa::kXaSectorSize) : entry.size;
    ripped[i].check = extractor.check();
  }
  return ripped;
}

std::vector<uint8_t> ReadFileBytes(const DiscImage& image, const VolumeEntry& entry) {
  std::vector<uint8_t> bytes(size_t(SpanOf(entry)) * cdxa::kLogicalBlockSize);
  if (!bytes.empty()) image.ReadBlocks(entry.extent, SpanOf(entry), bytes.data());
  bytes.resize(entry.size);
  return bytes;
}

SystemAreaFile ReadSystemArea(const DiscImage& image) {
  SystemAreaFile area;
  if (!image.facts().raw) {
    area.bytes.resize(cdxa::kSystemAreaBlockBytes);
    image.Read(0, cdxa::kSystemAreaSectors, area.bytes.data());
    return area;
  }
  std::vector<uint8_t> raw(cdxa::kSystemAreaSectors * cdxa::kRawSectorSize);
  image.Read(0, cdxa::kSystemAreaSectors, raw.data());
  const auto sector = [&](uint32_t n) { return raw.data() + size_t(n) * cdxa::kRawSectorSize; };
  bool emptyTail = true;
  for (uint32_t n = cdxa::kSystemAreaXaSectors; n < cdxa::kSystemAreaSectors && emptyTail; ++n) {
    emptyTail = std::memcmp(sector(n) + cdxa::kSubheaderOffset, kEmptySubheader, 8) == 0;
    for (size_t at = cdxa::kUserDataOffset; at < cdxa::kForm2EdcOffset && emptyTail; ++at)
      emptyTail = sector(n)[at] == 0;
  }
  bool allData = true;
  for (uint32_t n = 0; n < cdxa::kSystemAreaSectors && allData; ++n)
    allData = std::memcmp(sector(n) + cdxa::kSubheaderOffset, kDataSubheader, 8) == 0;
  if (allData && !emptyTail) {
    area.bytes.resize(cdxa::kSystemAreaBlockBytes);
    for (uint32_t n = 0; n < cdxa::kSystemAreaSectors; ++n)
      std::memcpy(area.bytes.data() + n * cdxa::kLogicalBlockSize,
                  sector(n) + cdxa::kUserDataOffset, cdxa::kForm1DataSize);
    return area;
  }
  area.bytes.resize(cdxa::kSystemAreaXaBytes);
  for (uint32_t n = 0; n < cdxa::kSystemAreaXaSectors; ++n)
    std::memcpy(area.bytes.data() + n * cdxa::kXaSectorSize, sector(n) + cdxa::kSubheaderOffset,
                cdxa::kXaSectorSize);
  if (!emptyTail)
    area.loss =
        "sectors 12 to 15 of the system area hold data; the rebuilt disc has empty sectors there";
  return area;
}

} // namespace vellisk::ripcd
