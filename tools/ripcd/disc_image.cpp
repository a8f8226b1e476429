#include "tools/ripcd/disc_image.h"

#include "discrules/path_form.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"
#include "tools/ripcd/cue_disc.h"
#include "tools/ripcd/path_names.h"
#include "tools/ripcd/rip_error.h"
#include "tools/ripcd/track_end.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vellisk::ripcd {

namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint32_t kDescriptorSector = cdxa::kVolumeDescriptorSector;
constexpr size_t kLargestCueSheet = 1 << 20;

// A CD holds less than 1 GiB, so positions fit a long on every system; a larger file is refused.
constexpr uint64_t kLargestImage = 0x7FFFFFFF;

// Gives 0 when the size cannot be told, which Open refuses like an empty file. The position is
// left at the end, so a seek has to come before the next fread.
uint64_t SizeOf(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(file);
  return size < 0 ? 0 : uint64_t(size);
}

bool SeekTo(std::FILE* file, uint64_t position) {
  // The bound is tested before the cast, as a long may have only 32 bits.
  return position <= kLargestImage && std::fseek(file, long(position), SEEK_SET) == 0;
}

// A folder, a FIFO or a device is refused at once: a FIFO without a writer would hold the open
// forever, a device would be read without end.
// `systemPath` in the system's form, `shown` as the user wrote it.
std::FILE* OpenImageFile(const std::string& systemPath, const std::string& shown,
                         const std::string& cannotOpen) {
  toolsystem::DataFileFault fault;
  std::FILE* file = toolsystem::OpenDataFile(systemPath, fault);
  if (file) return file;
  throw RipError(fault == toolsystem::DataFileFault::CannotOpen
                     ? cannotOpen
                     : toolsystem::DataFileProblem(fault, shown) + ": no disc image");
}

std::string ReadCueText(const std::string& path) {
  toolsystem::FileHandle file(
      OpenImageFile(discrules::SystemPathOf(path), path, "cannot open " + path));
  std::string text;
  char buffer[4096];
  size_t got;
  // The size is tested before each append, so the text passes the limit by at most one buffer:
  // enough to tell a larger file from one of exactly 1 MiB, without reading all of it.
  while ((got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0 &&
         text.size() <= kLargestCueSheet)
    text.append(buffer, got);
  if (text.size() > kLargestCueSheet)
    throw RipError(path + " is no cue sheet: it is larger than 1 MiB");
  return text;
}

} // namespace

std::unique_ptr<DiscImage> DiscImage::Open(const std::string& path) {
  std::unique_ptr<DiscImage> image(new DiscImage);
  std::string trackFile = path;
  std::string systemFile = discrules::SystemPathOf(path);
  uint64_t start = 0;
  uint64_t end = 0; // 0: to the end of the file
  uint64_t first = 0; // where the data track's dump file begins
  bool fromCue = false;
  if (HasExtension(path, ".cue")) {
    CueDisc cue = PlaceCueTracks(path, ReadCueText(path));
    trackFile = cue.dataShown;
    systemFile = cue.dataFile;
    start = cue.dataStart;
    first = cue.dataFirst;
    end = cue.dataEnd;
    image->facts_.audio = std::move(cue.audio);
    image->facts_.otherTracks = cue.otherTracks;
    image->facts_.notes = std::move(cue.notes);
    image->facts_.trackFiles = std::move(cue.files);
    fromCue = true;
  }
  image->path_ = trackFile;
  image->dataFile_ = systemFile;
  image->file_ = toolsystem::FileHandle(OpenImageFile(
      systemFile, trackFile,
      fromCue ? path + " names " + trackFile + ", which cannot be opened" : "cannot open " + path));
  const uint64_t size = SizeOf(image->file_.get());
  if (size >= kLargestImage) throw RipError(trackFile + " is larger than any CD");
  const bool toFileEnd = end == 0 || end >= size; // no later track of the cue sheet in the file
  if (toFileEnd) end = size;
  if (start >= end) throw RipError(trackFile + " ends before its data track begins");
  const uint64_t bytes = end - start;
  image->offset_ = start;

  // Sector 16 decides: raw Mode 2 sectors carry the sync field, a .iso the volume descriptor.
  uint8_t probe[cdxa::kRawSectorSize] = {};
  const uint64_t rawAt = start + uint64_t(kDescriptorSector) * cdxa::kRawSectorSize;
  const uint64_t isoAt = start + uint64_t(kDescriptorSector) * cdxa::kLogicalBlockSize;
  const bool rawFits = bytes >= (kDescriptorSector + 1) * cdxa::kRawSectorSize;
  if (rawFits && SeekTo(image->file_.get(), rawAt) &&
      std::fread(probe, 1, sizeof(probe), image->file_.get()) == sizeof(probe) &&
      std::memcmp(probe, kSync, sizeof(kSync)) == 0) {
    if (probe[cdxa::kHeaderOffset + 3] != 2)
      throw RipError(trackFile + " holds Mode " + std::to_string(probe[15]) +
                     " sectors: no PlayStation data track (its sectors are Mode 2)");
    if (bytes % cdxa::kRawSectorSize != 0)
      throw RipError(trackFile + " is cut short: its last " +
                     std::to_string(bytes % cdxa::kRawSectorSize) +
                     " bytes are no whole 2352-byte sector");
    image->facts_.raw = true;
    image->facts_.sectors = uint32_t(std::min<uint64_t>(bytes / cdxa::kRawSectorSize, UINT32_MAX));
    if (toFileEnd) { // a .bin alone, or the cue's last track in it: what follows (audio) is not
                     // the data track's
      const uint32_t all = image->facts_.sectors;
      image->facts_.sectors = DataTrackSectors(all, [&](uint32_t sector, uint8_t* into) {
        return SeekTo(image->file_.get(), start + uint64_t(sector) * cdxa::kRawSectorSize) &&
               std::fread(into, 1, cdxa::kRawSectorSize, image->file_.get()) ==
                   cdxa::kRawSectorSize;
      });
      image->facts_.sectorsAfterTrack = all - image->facts_.sectors;
    }
  } else if (!fromCue && bytes >= (kDescriptorSector + 1) * cdxa::kLogicalBlockSize &&
             SeekTo(image->file_.get(), isoAt) &&
             std::fread(probe, 1, cdxa::kLogicalBlockSize, image->file_.get()) ==
                 cdxa::kLogicalBlockSize &&
             std::memcmp(probe + 1, "CD001", 5) == 0) {
    if (bytes % cdxa::kLogicalBlockSize != 0)
      throw RipError(trackFile + " is cut short: its last " +
                     std::to_string(bytes % cdxa::kLogicalBlockSize) +
                     " bytes are no whole 2048-byte block");
    image->facts_.raw = false;
    image->facts_.sectors =
        uint32_t(std::min<uint64_t>(bytes / cdxa::kLogicalBlockSize, UINT32_MAX));
  } else if (bytes < (kDescriptorSector + 1) * cdxa::kLogicalBlockSize) {
    throw RipError(trackFile + " is cut short: it ends before sector 16, the volume descriptor");
  } else {
    throw RipError(
        trackFile +
        " is no PlayStation data track: sector 16 holds neither a Mode 2 sector nor a volume descriptor");
  }
  // The tracks follow each other on the disc: each audio track's INDEX 01 after the data track
  // and the tracks before it, with their pregaps and postgaps.
  uint64_t disc = image->facts_.sectors;
  for (CueAudioTrack& track : image->facts_.audio) {
    disc += track.silentPregapFrames + track.pregapFrames;
    track.startSector = uint32_t(std::min<uint64_t>(disc, UINT32_MAX));
    disc += uint64_t(track.frames) + track.postgapFrames;
  }
  // A cue sheet's data track is its file's bytes to the next track; of a .bin alone, what
  // follows the last sector with a sync field belongs to no track the image can name.
  const uint64_t trackEnd =
      fromCue ? end : start + uint64_t(image->facts_.sectors) * image->sectorSize();
  image->pieces_.push_back({1, systemFile, trackFile, first, trackEnd - first});
  if (end > trackEnd) image->pieces_.push_back({0, systemFile, trackFile, trackEnd, end - trackEnd});
  for (const CueAudioTrack& track : image->facts_.audio)
    image->pieces_.push_back({track.number, track.file, track.shown, track.pregapAt,
                              track.startAt + uint64_t(track.frames) * cdxa::kRawSectorSize -
                                  track.pregapAt});
  image->facts_.describe =
      fromCue ? NameOf(path) + ", track 1 of " + NameOf(trackFile) : NameOf(trackFile);
  image->facts_.describe += image->facts_.raw ? " (raw 2352-byte sectors)" : " (2048-byte blocks)";
  return image;
}

void DiscImage::Read(uint32_t first, uint32_t count, uint8_t* into) const {
  // Added in 64 bits, so a large first cannot wrap around and pass.
  if (uint64_t(first) + count > facts_.sectors)
    throw RipError(path_ + " ends at sector " + std::to_string(facts_.sectors) + "; sector " +
                   std::to_string(uint64_t(first) + count - 1) + " is past its end");
  if (!toolsystem::ReadAt(file_.get(), FileOffsetOf(first), into, size_t(count) * sectorSize()))
    throw RipError("cannot read " + path_ + " at sector " + std::to_string(first));
}

void DiscImage::Read(uint32_t first, uint32_t count, toolsystem::PageBuffer& into) const {
  const size_t bytes = size_t(count) * sectorSize();
  // Resize comes before StartAt, and data() is asked for only after both, as StartAt settles where
  // the bytes begin. The buffer only grows, so a caller can use one for reads of different
  // lengths.
  if (into.size() < bytes) into.Resize(bytes);
  into.StartAt(FileOffsetOf(first));
  Read(first, count, into.data());
}

// For a raw image whole sectors are read first, then the 2048 user bytes of each are moved
// together: block 2 goes from 2 * 2352 + kUserDataOffset to 2 * 2048 = 4096. The form is not
// looked at, so the caller must ask for Form 1 sectors only, and into needs room for count * 2048
// bytes.
void DiscImage::ReadBlocks(uint32_t first, uint32_t count, uint8_t* into) const {
  if (!facts_.raw) {
    Read(first, count, into);
    return;
  }
  std::vector<uint8_t> raw(size_t(count) * cdxa::kRawSectorSize);
  Read(first, count, raw.data());
  for (uint32_t i = 0; i < count; ++i)
    std::memcpy(into + size_t(i) * cdxa::kLogicalBlockSize,
                raw.data() + size_t(i) * cdxa::kRawSectorSize + cdxa::kUserDataOffset,
                cdxa::kForm1DataSize);
}

} // namespace vellisk::ripcd
