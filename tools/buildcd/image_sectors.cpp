/*
 * Turns a laid-out volume into raw sectors in disc order. The constructor writes the whole data
 * track down as runs of like sectors, and Fill walks them with a cursor: run_ is the run, inRun_
 * the sector within it, sector_ the sector of the track. Produce makes one sector at a time, while
 * FillFromPlainFile reads many sectors of a plain file in one go. Both offer each finished sector
 * to kept_, in rising order. The runs point into the layout's tables and files, so the layout must
 * outlive this object.
 */
#include "tools/buildcd/image_sectors.h"

#include "tools/buildcd/disc_capacity.h"
#include "tools/buildcd/source_files.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vellisk::buildcd {

namespace {

constexpr size_t kSourceBufferSize = 1 << 16; // small enough that a refill stays in the cache

} // namespace

ImageSectors::ImageSectors(const DiscDescription& disc, const VolumeLayout& layout)
    : kept_(disc.keptSectors) {
  const size_t area = layout.systemArea.size();
  // Each sector of the system area gets a run of its own, since its kind is asked for one by one.
  // The stride through the bytes follows the kind: sector 3 begins at byte 7008 where sectors hold
  // 2336 bytes, and at byte 6144 where they hold 2048.
  for (uint32_t n = 0; n < cdxa::kSystemAreaSectors; ++n) {
    const cdxa::BuiltSector built = cdxa::SystemAreaSector(area, n);
    const cdxa::BuiltRun one{1, built, built};
    if (built.kind == cdxa::BuiltKind::Given)
      Add(Kind::GivenXa, one, layout.systemArea.data() + n * cdxa::kXaSectorSize);
    else if (built.kind == cdxa::BuiltKind::Form1)
      Add(Kind::Blocks, one, layout.systemArea.data() + n * cdxa::kLogicalBlockSize);
    else
      Add(Kind::Empty, one);
  }
  Add(Kind::Blocks, cdxa::DescriptorRun(), layout.descriptors.data());
  Add(Kind::Blocks, cdxa::TerminatorRun(), layout.descriptors.data() + cdxa::kLogicalBlockSize);

  const std::pair<uint32_t, const std::vector<uint8_t>*> tables[] = {
      {layout.lPath, &layout.lTable},
      {layout.optionalLPath, &layout.lTable},
      {layout.mPath, &layout.mTable},
      {layout.optionalMPath, &layout.mTable}};
  // A location of 0 stands for a table that is not written. The others are appended without a look
  // at their location, so the layout has to place them in the order of this array, right behind
  // the terminator.
  for (const auto& [location, table] : tables)
    if (location != 0) Add(Kind::Blocks, cdxa::TableRun(layout.pathTableSectors), table->data());
  // Directories and files in the order of their sectors; a file list may leave gaps between them.
  std::vector<std::pair<uint32_t, Run>> parts;
  const auto part = [&](uint32_t extent, Kind kind, const cdxa::BuiltRun& built,
                        const uint8_t* bytes, const LaidOutFile* file) {
    // Parts without sectors are dropped before the sort, such as the padding of a stream that
    // needs none.
    if (built.count > 0) parts.push_back({extent, {kind, built, bytes, file}});
  };
  for (const auto& directory : layout.directories)
    part(directory.extent, Kind::Blocks, cdxa::TableRun(directory.sectors),
         directory.records.data(), nullptr);
  for (const auto& file : layout.files) {
    if (file.sectors == 0) continue;
    if (file.entry->kind == SourceKind::Plain) {
      part(file.extent, Kind::PlainFile,
           cdxa::SourceFileRun(file.size, file.sectors, file.entry->attributes.sectorType),
           nullptr, &file);
      continue;
    }
    // A stream becomes two parts: its data from the file, then the padding up to the sectors laid
    // out for it, which takes nothing from the file.
    const cdxa::BuiltRun stream = cdxa::StreamRun(file.streamSectors, file.sectors);
    part(file.extent, Kind::XaFile, stream, nullptr, &file);
    part(file.extent + stream.count, Kind::Empty,
         cdxa::StreamPaddingRun(file.streamSectors, file.sectors), nullptr, nullptr);
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [extent, run] : parts) {
    // total_ is the next free sector here. If it is 30 and the part begins at 37, seven empty
    // sectors go between; a part that begins below 30 would overlap the one before it.
    if (extent < total_) throw std::logic_error("two parts of the volume on one sector");
    Add(Kind::Empty, cdxa::EmptyRun(extent - total_));
    Add(run);
  }
  if (total_ < layout.volumeSectors) Add(Kind::Empty, cdxa::EmptyRun(layout.volumeSectors - total_));
  // A volume that ended short has just been filled up, so the counts still differ only if the
  // parts reach past its end.
  if (total_ != layout.volumeSectors)
    throw std::logic_error("the sectors of the volume do not follow each other");
  const TrackTail tail = DataTrackTail(disc, layout.volumeSectors);
  Add(Kind::Empty, cdxa::EmptyRun(tail.empty));
  Add(Kind::Empty, cdxa::EmptyRun(tail.postGap));
  sourceBuffer_.resize(kSourceBufferSize);
}

void ImageSectors::Add(Kind kind, const cdxa::BuiltRun& built, const uint8_t* bytes) {
  Add({kind, built, bytes});
}

void ImageSectors::Add(Run run) {
  // A run must have at least one sector: Produce looks for the end of a run after counting a
  // sector, and a count of 0 would never match.
  if (run.built.count == 0) return;
  total_ += run.built.count;
  runs_.push_back(run);
}

bool ImageSectors::Fill(SectorBatch& batch) {
  const size_t capacity = batch.codes.size();
  // One batch may take sectors from several runs. FillFromPlainFile moves batch.count itself and
  // may stop short of the capacity, so the loop looks again at the run that is then current. The
  // batch has to come in with a count of 0 for the result to tell the end of the track.
  while (batch.count < capacity && run_ < runs_.size()) {
    if (runs_[run_].kind == Kind::PlainFile) {
      FillFromPlainFile(batch);
      continue;
    }
    Produce(batch.raw.data() + batch.count * cdxa::kRawSectorSize, batch.codes[batch.count]);
    ++batch.count;
  }
  return batch.count > 0;
}

// The sectors of a Source file that fit the batch, their data read in one go into sectors whose
// heads (and the zeros after the file's last byte) are made first.
void ImageSectors::FillFromPlainFile(SectorBatch& batch) {
  const Run& run = runs_[run_];
  if (inRun_ == 0) OpenRunFile(run);
  // A file may go on in the next batch: with 250 of 256 places taken, a run of 10 sectors gives
  // six now and four in the next call. The file stays open in between, as inRun_ is then not 0.
  const size_t count = std::min<size_t>(batch.codes.size() - batch.count, run.built.count - inRun_);
  pieces_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* raw = batch.raw.data() + (batch.count + i) * cdxa::kRawSectorSize;
    batch.codes[batch.count + i] =
        cdxa::MakeSector(raw, sector_ + uint32_t(i), run.built.At(inRun_ + uint32_t(i)));
    pieces_[i] = raw + cdxa::kUserDataOffset;
  }
  const size_t bytes = std::min<size_t>(count * cdxa::kForm1DataSize, fileBytesLeft_);
  // All sectors but the last take 2048 bytes. A file of 5000 bytes in three sectors gives 5000 -
  // 4096 = 904 for the last one. This needs a run in which every sector holds at least one byte of
  // the file.
  const size_t lastSize = bytes - (count - 1) * cdxa::kForm1DataSize;
  if (!toolsystem::ReadPieces(source_.get(), pieces_.data(), count, cdxa::kForm1DataSize, lastSize))
    throw DescriptionError(run.file->entry->sourceOrigin,
                           "\"" + run.file->entry->source + "\" changed while the image was built");
  // This waits until the data is read, because Put compares the data with the kept sector. Taking
  // the offset off the piece gives the start of the raw sector again.
  for (size_t i = 0; i < count; ++i)
    kept_.Put(sector_ + uint32_t(i), pieces_[i] - cdxa::kUserDataOffset,
              batch.codes[batch.count + i], false);
  fileBytesLeft_ -= uint32_t(bytes);
  sector_ += uint32_t(count);
  inRun_ += uint32_t(count);
  batch.count += count;
  if (inRun_ == run.built.count) {
    source_.Close();
    inRun_ = 0;
    ++run_;
  }
}

void ImageSectors::OpenRunFile(const Run& run) {
  source_ =
      toolsystem::FileHandle(OpenSource(run.file->entry->source, run.file->entry->sourceOrigin));
  // The buffer must be set before the first read. All source files share it, which works because
  // each is closed at the end of its run, before the next is opened.
  std::setvbuf(source_.get(), sourceBuffer_.data(), _IOFBF, sourceBuffer_.size());
  fileBytesLeft_ = run.file->size;
}

void ImageSectors::ReadSource(const Run& run, uint8_t* into, size_t size) {
  // A short read means that the file no longer gives the bytes it was laid out with. Going on
  // would leave part of the sector without its data.
  if (std::fread(into, 1, size, source_.get()) != size)
    throw DescriptionError(run.file->entry->sourceOrigin,
                           "\"" + run.file->entry->source + "\" changed while the image was built");
  fileBytesLeft_ -= uint32_t(size);
}

// The data of the run's next sector, then the sector made around it. Every byte that the data
// and the head do not fill is one the codes or MakeSector write.
void ImageSectors::Produce(uint8_t* raw, SectorCode& code) {
  const Run& run = runs_[run_];
  const cdxa::BuiltSector& built = run.built.At(inRun_);
  switch (run.kind) {
  case Kind::GivenXa:
    std::memcpy(raw + cdxa::kSubheaderOffset, run.bytes + size_t(inRun_) * cdxa::kXaSectorSize,
                cdxa::kXaSectorSize);
    break;
  case Kind::Blocks:
    std::memcpy(raw + cdxa::kUserDataOffset, run.bytes + size_t(inRun_) * cdxa::kForm1DataSize,
                cdxa::kForm1DataSize);
    break;
  case Kind::Empty: break;
  case Kind::PlainFile:
    throw std::logic_error("a Source file's sectors are filled a batch at a time");
  case Kind::XaFile:
    if (inRun_ == 0) OpenRunFile(run);
    ReadSource(run, raw + cdxa::kSubheaderOffset, cdxa::kXaSectorSize);
    break;
  }
  code = cdxa::MakeSector(raw, sector_, built);
  // The kept sector may replace all the raw bytes and the code, so this comes after the data and
  // the head are in place and before the cursor moves on.
  kept_.Put(sector_, raw, code, built.kind == cdxa::BuiltKind::Empty);
  ++sector_;
  if (++inRun_ == run.built.count) {
    source_.Close();
    inRun_ = 0;
    ++run_;
  }
}

} // namespace vellisk::buildcd
