#include "tools/ripcd/rip_writer.h"

#include "discrules/list_arithmetic.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/file_writer.h"
#include "tools/ripcd/rip_error.h"
#include "tools/system/page_buffer.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace vellisk::ripcd {

namespace fs = std::filesystem;

namespace {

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

// Sectors of 2336 bytes that a stream holds: every sector of its extent, unless its length counts
// them and the sectors after those are the empty padding that buildcd writes. A stream recorded
// as sectors x 2048 whose length happens to divide by 2336 keeps every sector. The padding is
// read a piece at a time into `buffer`.
uint32_t StreamSectorsOf(const DiscImage& image, const VolumeEntry& entry,
                         toolsystem::PageBuffer& buffer) {
  static const uint8_t kZeros[cdxa::kForm2DataSize] = {};
  const uint32_t span = SpanOf(entry);
  if (entry.size % cdxa::kXaSectorSize != 0) return span;
  const uint32_t counted = uint32_t(entry.size / cdxa::kXaSectorSize);
  if (counted >= span || !image.facts().raw) return std::min(counted, span);
  for (uint32_t done = counted; done < span;) {
    const uint32_t count = std::min(kReadSectors, span - done);
    image.Read(entry.extent + done, count, buffer);
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* sector = buffer.data() + size_t(i) * cdxa::kRawSectorSize;
      if (std::memcmp(sector + cdxa::kSubheaderOffset, kEmptySubheader, 8) != 0 ||
          std::memcmp(sector + cdxa::kUserDataOffset, kZeros, sizeof(kZeros)) != 0)
        return span;
    }
    done += count;
  }
  return counted;
}

// A sector that buildcd writes for a Source file: Form 1 data of no file or channel, both copies
// of the sub-header alike.
bool IsPlainData(const uint8_t* sector) {
  const uint8_t* head = sector + cdxa::kSubheaderOffset;
  const uint8_t ends = cdxa::kSubmodeEndOfRecord | cdxa::kSubmodeEndOfFile;
  return std::memcmp(head, head + 4, 4) == 0 && head[0] == 0 && head[1] == 0 && head[3] == 0 &&
         (head[2] & ~ends) == cdxa::kSubmodeData;
}

class Extractor {
public:
  Extractor(const DiscImage& image, const RipProgress& progress, SectorAudit& audit)
      : image_(image), progress_(progress), audit_(audit),
        writer_(size_t(kReadSectors) * cdxa::kXaSectorSize) {
    raw_.Resize(size_t(kReadSectors) * image.sectorSize());
  }

  void Begin(uint64_t total) { total_ = total; }

  enum class Outcome {
    Written,
    Form2InData,  // a Form 2 sector turned up in a file taken as Form 1 data: it is a stream
    DataInStream, // every sector of a file taken as a stream is plain Form 1 data
  };

  // Writes the file, unless its sectors say it is not of the form it was taken for.
  Outcome Write(const VolumeEntry& entry, const fs::path& target, bool stream) {
    // Through the system's file form: a file named AUX.DAT or NUL.BIN is a file on Windows too.
    toolsystem::FileHandle file(
        toolsystem::CreateOutputFile(toolsystem::FilePathForm(target.string())));
    if (!file) throw RipError("cannot create " + target.string());
    const uint32_t sectors = stream ? entry.streamSectors : SpanOf(entry);
    uint64_t left = stream ? uint64_t(sectors) * cdxa::kXaSectorSize : entry.size;
    // The file's blocks claimed in one step: a disk without room says so before the file is
    // written, and the writes fill blocks the file owns.
    if (toolsystem::ReserveRoom(file.get(), left) == toolsystem::FileRoom::NoRoom)
      throw RipError("cannot write " + target.string() + ": the disk has no room for it");
    writer_.Begin(std::move(file), target.string());
    // Ended however this returns: the file is closed once its bytes are written.
    struct Ender {
      FileWriter& writer;
      ~Ender() { writer.End(); }
    } ender{writer_};
    check_ = 0;
    uint64_t written = 0;
    bool plainData = sectors > 0;
    for (uint32_t done = 0; done < sectors;) {
      const uint32_t count = std::min(kReadSectors, sectors - done);
      image_.Read(entry.extent + done, count, raw_);
      toolsystem::PageBuffer out = writer_.Take(written);
      size_t bytes = 0;
      if (!image_.facts().raw) {
        bytes = std::min<uint64_t>(left, size_t(count) * cdxa::kLogicalBlockSize);
        std::memcpy(out.data(), raw_.data(), bytes);
      } else {
        for (uint32_t i = 0; i < count; ++i) {
          const uint8_t* sector = raw_.data() + size_t(i) * cdxa::kRawSectorSize;
          if (stream) {
            plainData = plainData && IsPlainData(sector);
            std::memcpy(out.data() + bytes, sector + cdxa::kSubheaderOffset, cdxa::kXaSectorSize);
            bytes += cdxa::kXaSectorSize;
          } else {
            if (sector[cdxa::kSubheaderOffset + 2] & cdxa::kSubmodeForm2)
              return Outcome::Form2InData;
            const size_t take = size_t(std::min<uint64_t>(left - bytes, cdxa::kLogicalBlockSize));
            std::memcpy(out.data() + bytes, sector + cdxa::kUserDataOffset, take);
            bytes += take;
          }
        }
      }
      audit_.See(entry.extent + done, count, raw_.data());
      // The check byte of the bytes as ripped: what a FILE line's entry will carry.
      check_ ^= discrules::CheckByteOfPiece(out.data(), bytes, written);
      writer_.Write(std::move(out), bytes);
      written += bytes;
      left -= bytes;
      done += count;
      doneSectors_ += count;
      if (progress_) progress_(doneSectors_, total_);
    }
    // Its record may call it a stream (by its name, as some tools do): its sectors decide.
    if (stream && plainData && image_.facts().raw &&
        entry.size <= uint64_t(sectors) * cdxa::kLogicalBlockSize)
      return Outcome::DataInStream;
    return Outcome::Written;
  }

  // The exclusive-or of every 512th byte of the file that Write wrote last.
  uint8_t check() const { return check_; }

  // Waits until every file handed to the writer is written and closed; RipError when one could
  // not be.
  void Flush() { writer_.Flush(); }

private:
  const DiscImage& image_;
  const RipProgress& progress_;
  SectorAudit& audit_;
  toolsystem::PageBuffer raw_; // what the image is read into, used again: it stays in the cache
  FileWriter writer_;
  uint64_t total_ = 0;
  uint64_t doneSectors_ = 0;
  uint8_t check_ = 0;
};

} // namespace

std::vector<RippedFile> ExtractFiles(const DiscImage& image, RippedVolume& volume,
                                     const std::string& folder, const RipProgress& progress,
                                     SectorAudit& audit) {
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
  Extractor extractor(image, progress, audit);
  toolsystem::PageBuffer padding; // a stream's padding is read into it, a piece at a time
  extractor.Begin(total);
  for (size_t i : files) {
    VolumeEntry& entry = volume.entries[i];
    if (entry.stream && !image.facts().raw)
      continue; // a .iso keeps 2048 bytes of each sector: no Form 2
    if (entry.audioTrack > 0) continue; // a DA record: tracks.cti names it with its track
    const fs::path target = NativePath(root, entry.path);
    // What the audit is told of the file decides how its sectors are judged; the padding of a
    // stream is judged with the sectors that nothing names, when the audit finishes.
    const auto mark = [&] {
      entry.streamSectors = entry.stream ? StreamSectorsOf(image, entry, padding) : 0;
      audit.MarkFile(entry);
    };
    mark();
    const Extractor::Outcome outcome = extractor.Write(entry, target, entry.stream);
    if (outcome != Extractor::Outcome::Written) {
      extractor.Flush(); // what was written of the file goes before it is made again
      entry.stream = outcome == Extractor::Outcome::Form2InData;
      mark();
      extractor.Write(entry, target, entry.stream);
    }
    ripped[i].carried = true;
    ripped[i].length =
        entry.stream ? entry.streamSectors * uint32_t(cdxa::kXaSectorSize) : entry.size;
    ripped[i].check = extractor.check();
  }
  extractor.Flush();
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
  return area;
}

} // namespace vellisk::ripcd
