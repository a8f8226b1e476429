/*
 * Turns a laid-out volume into raw sectors, a batch at a time. The constructor flattens the layout
 * into runs, stretches of sectors of one kind that follow each other without gaps. Fill walks them
 * with one shared cursor: run_ is the run, inRun_ the sector within it, sector_ the number that
 * goes into the sector's address. Plain files are read many sectors at once by FillFromPlainFile;
 * Produce makes the other kinds one by one. Runs point into the layout, which must outlive this
 * object.
 */
#include "tools/buildcd/image_sectors.h"

#include "tools/buildcd/source_files.h"
#include "tools/cdxa/sector_head.h"
#include "tools/system/tool_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vellisk::buildcd {

namespace {

constexpr uint8_t kEndOfFileAndRecord = cdxa::kSubmodeEndOfFile | cdxa::kSubmodeEndOfRecord;
constexpr size_t kSourceBufferSize = 1 << 16; // small enough that a refill stays in the cache

} // namespace

ImageSectors::ImageSectors(const DiscDescription& disc, const VolumeLayout& layout,
                           const KeptImage* kept)
    : kept_(kept) {
  const size_t systemArea = layout.systemArea.size();
  // The size alone tells which form the system area was given in; any other size, zero included,
  // leaves the whole area empty.
  if (systemArea == cdxa::kSystemAreaXaBytes) {
    Add({Kind::GivenXa, cdxa::kSystemAreaXaSectors, layout.systemArea.data()});
    Add({Kind::Empty, cdxa::kSystemAreaSectors - cdxa::kSystemAreaXaSectors});
  } else if (systemArea == cdxa::kSystemAreaBlockBytes) {
    Add({Kind::Blocks, cdxa::kSystemAreaSectors, layout.systemArea.data(), 0});
  } else {
    Add({Kind::Empty, cdxa::kSystemAreaSectors});
  }
  // The descriptor set is one record; the terminator ends it.
  Add({Kind::Blocks, 1, layout.descriptors.data(), cdxa::kSubmodeEndOfRecord});
  Add({Kind::Blocks, 1, layout.descriptors.data() + cdxa::kLogicalBlockSize, kEndOfFileAndRecord});

  const std::pair<uint32_t, const std::vector<uint8_t>*> tables[] = {
      {layout.lPath, &layout.lTable},
      {layout.optionalLPath, &layout.lTable},
      {layout.mPath, &layout.mTable},
      {layout.optionalMPath, &layout.mTable}};
  // Location 0 means that this copy of the table is absent. The other locations are not compared
  // with total_, so the layout must have placed the tables in this order, right behind the
  // descriptors.
  for (const auto& [location, table] : tables)
    if (location != 0)
      Add({Kind::Blocks, layout.pathTableSectors, table->data(), kEndOfFileAndRecord});
  // Directories and files in the order of their sectors; a file list may leave gaps between them.
  std::vector<std::pair<uint32_t, Run>> parts;
  for (const auto& directory : layout.directories)
    parts.push_back(
        {directory.extent,
         {Kind::Blocks, directory.sectors, directory.records.data(), kEndOfFileAndRecord}});
  for (const auto& file : layout.files) {
    // A file without sectors gets no run, so its extent takes no part in the overlap check below.
    if (file.sectors == 0) continue;
    Run run{file.entry->kind == SourceKind::Plain ? Kind::PlainFile : Kind::XaFile, file.sectors};
    run.file = &file;
    parts.push_back({file.extent, run});
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [extent, run] : parts) {
    // Also guards the unsigned subtraction below, which would wrap into a huge gap. With total_ at
    // 30, a part at 33 gets three empty sectors in front, one at 30 none, and one at 29 throws.
    if (extent < total_) throw std::logic_error("two parts of the volume on one sector");
    Add({Kind::Empty, extent - total_});
    Add(run);
  }
  if (total_ < layout.volumeSectors) Add({Kind::Empty, layout.volumeSectors - total_});
  if (total_ != layout.volumeSectors)
    throw std::logic_error("the sectors of the volume do not follow each other");
  // These lie behind the volume and are not part of volumeSectors, so they are added after the
  // check.
  Add({Kind::Empty, disc.emptySectors});
  Add({Kind::Empty, disc.postGapSectors});
  sourceBuffer_.resize(kSourceBufferSize);
}

void ImageSectors::Add(Run run) {
  // Dropping empty runs keeps a rule that the cursor needs: a run ends when inRun_ reaches its
  // count after a step, which a count of 0 would miss.
  if (run.count == 0) return;
  total_ += run.count;
  runs_.push_back(run);
}

// Appends behind the sectors already counted in the batch, so the batch must come in with count 0
// for a false result to mean that the runs are used up.
bool ImageSectors::Fill(SectorBatch& batch) {
  const size_t capacity = batch.codes.size();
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

// The sectors of a Source file that fit the batch, their data read in one go. Only the end of the
// file's last sector needs zeros: the codes are written over the rest.
void ImageSectors::FillFromPlainFile(SectorBatch& batch) {
  const Run& run = runs_[run_];
  if (inRun_ == 0) OpenRunFile(run);
  const size_t count = std::min<size_t>(batch.codes.size() - batch.count, run.count - inRun_);
  const uint8_t type = run.file->entry->attributes.sectorType;
  pieces_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* raw = batch.raw.data() + (batch.count + i) * cdxa::kRawSectorSize;
    // Last of the file, not of the batch: a file may span several batches, and only its final
    // sector carries the end marks.
    const bool last = inRun_ + i + 1 == run.count;
    cdxa::WriteSectorHead(raw, sector_ + uint32_t(i),
                          {0, 0, uint8_t(type | (last ? kEndOfFileAndRecord : 0)), 0});
    batch.codes[batch.count + i] = SectorCode::Form1;
    pieces_[i] = raw + cdxa::kUserDataOffset;
  }
  const size_t bytes = std::min<size_t>(count * cdxa::kForm1DataSize, fileBytesLeft_);
  // For the last three sectors of a 5000-byte file, lastSize is 5000 - 2 * 2048 = 904, and the
  // other 1144 bytes are zeroed. When the file goes on in the next batch, lastSize is a full 2048
  // and nothing is zeroed.
  const size_t lastSize = bytes - (count - 1) * cdxa::kForm1DataSize;
  std::memset(pieces_[count - 1] + lastSize, 0, cdxa::kForm1DataSize - lastSize);
  if (!toolsystem::ReadPieces(source_.get(), pieces_.data(), count, cdxa::kForm1DataSize, lastSize))
    throw DescriptionError(run.file->entry->sourceOrigin,
                           "\"" + run.file->entry->source + "\" changed while the image was built");
  // Only after the read do the sectors hold their data, so they are handed on in a second loop.
  for (size_t i = 0; i < count; ++i)
    kept_.Put(sector_ + uint32_t(i), pieces_[i] - cdxa::kUserDataOffset,
              batch.codes[batch.count + i], false);
  fileBytesLeft_ -= uint32_t(bytes);
  sector_ += uint32_t(count);
  inRun_ += uint32_t(count);
  batch.count += count;
  if (inRun_ == run.count) {
    source_.Close();
    // Back to 0, so that the next file run opens its own source.
    inRun_ = 0;
    ++run_;
  }
}

void ImageSectors::OpenRunFile(const Run& run) {
  source_ =
      toolsystem::FileHandle(OpenSource(run.file->entry->source, run.file->entry->sourceOrigin));
  // setvbuf has to come before the first read of the stream. The one buffer serves each source in
  // turn, as a run closes its file before the next opens.
  std::setvbuf(source_.get(), sourceBuffer_.data(), _IOFBF, sourceBuffer_.size());
  fileBytesLeft_ = run.file->size;
}

void ImageSectors::ReadSource(const Run& run, uint8_t* into, size_t size) {
  if (std::fread(into, 1, size, source_.get()) != size)
    throw DescriptionError(run.file->entry->sourceOrigin,
                           "\"" + run.file->entry->source + "\" changed while the image was built");
  fileBytesLeft_ -= uint32_t(size);
}

void ImageSectors::Produce(uint8_t* raw, SectorCode& code) {
  const Run& run = runs_[run_];
  const bool last = inRun_ + 1 == run.count;
  bool empty = false;
  // Clears what the buffer held before; empty sectors write only a head and rely on the zeros
  // behind it.
  std::memset(raw, 0, cdxa::kRawSectorSize);
  switch (run.kind) {
  case Kind::GivenXa:
    cdxa::WriteSyncAndAddress(raw, sector_);
    std::memcpy(raw + cdxa::kSubheaderOffset, run.bytes + size_t(inRun_) * cdxa::kXaSectorSize,
                cdxa::kXaSectorSize);
    // The given bytes fill everything behind the address, subheader included, and stay as they
    // are.
    code = SectorCode::None;
    break;
  case Kind::Blocks:
    cdxa::WriteSectorHead(raw, sector_,
                          {0, 0, uint8_t(cdxa::kSubmodeData | (last ? run.lastSubmode : 0)), 0});
    std::memcpy(raw + cdxa::kUserDataOffset, run.bytes + size_t(inRun_) * cdxa::kForm1DataSize,
                cdxa::kForm1DataSize);
    code = SectorCode::Form1;
    break;
  case Kind::Empty:
    cdxa::WriteSectorHead(raw, sector_, {0, 0, cdxa::kSubmodeForm2, 0});
    code = SectorCode::Form2;
    empty = true;
    break;
  case Kind::PlainFile:
    throw std::logic_error("a Source file's sectors are filled a batch at a time");
  case Kind::XaFile:
    if (inRun_ == 0) OpenRunFile(run);
    // The stream may be shorter than the file's place on the disc: with 10 stream sectors in a run
    // of 16, the last 6 become empty Form 2 sectors.
    if (inRun_ < run.file->streamSectors) {
      cdxa::WriteSyncAndAddress(raw, sector_);
      ReadSource(run, raw + cdxa::kSubheaderOffset, cdxa::kXaSectorSize);
      // The submode is the third byte of the subheader, and its Form 2 bit is read anew for each
      // sector, so one stream may mix both forms.
      if (raw[cdxa::kSubheaderOffset + 2] & cdxa::kSubmodeForm2) {
        static const uint8_t kNoEdc[4] = {0, 0, 0, 0};
        // The EDC of a Form 2 sector is optional, and four zero bytes mean that it has none; such
        // a sector keeps its zeros.
        const bool edcKeptZero = std::memcmp(raw + cdxa::kForm2EdcOffset, kNoEdc, 4) == 0;
        code = edcKeptZero ? SectorCode::None : SectorCode::Form2;
      } else {
        code = SectorCode::Form1;
      }
    } else {
      cdxa::WriteSectorHead(raw, sector_, {0, 0, cdxa::kSubmodeForm2, 0});
      code = SectorCode::Form2;
      empty = true;
    }
    break;
  }
  kept_.Put(sector_, raw, code, empty);
  ++sector_;
  if (++inRun_ == run.count) {
    source_.Close();
    inRun_ = 0;
    ++run_;
  }
}

} // namespace vellisk::buildcd
