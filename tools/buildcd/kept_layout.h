// What a rip kept beside its file list (cdxa/kept_volume.h), written back: the Track's
// `OptionalKeep PATH` (or `Keep PATH`) names keep.txt. The descriptor's identifiers, dates and
// other bytes are the original's, the layout's own fields aside (its volume space size and the
// track's length move by what the volume grew or shrank); every directory record keeps its date,
// flags, XA attributes, file number and version; a stream recorded with another length than its
// file's keeps that length and its sectors while its file holds the bytes the rip wrote; and each
// kept raw sector is written in place of the build's where the build has the same data there
// (so a file that was changed gets the build's own sectors), and a kept sector that nothing named
// also where the build has an empty sector.
#pragma once
#include "tools/buildcd/description.h"
#include "tools/buildcd/description_lines.h"
#include "tools/buildcd/sector_pipeline.h"
#include "tools/buildcd/volume_layout.h"
#include "tools/cdxa/kept_volume.h"

#include <optional>
#include <string>
#include <vector>

namespace vellisk::buildcd {

struct KeptImage {
  cdxa::KeptVolume volume;
  struct Sectors {
    uint32_t first = 0;
    uint32_t count = 0;
    std::vector<uint8_t> bytes; // count raw sectors of 2352 bytes
    bool gap = false;           // sectors that nothing named: they fill empty sectors
  };
  std::vector<Sectors> sectors; // in the order of their sectors
};

// A Keep or OptionalKeep line of the Track; false for any other keyword.
bool ReadKeepLine(const DescriptionLine& line, KeepReference& reference);

// The keep file and the raw sectors it names (paths below the keep file's folder); nothing when
// the description names none, or an optional one that does not exist. DescriptionError naming
// the file and line for what cannot be read.
std::optional<KeptImage> LoadKept(const KeepReference& reference);

// Before the layout: what is kept of a file holds only while the file holds the bytes the rip
// wrote (its size, where keep.txt gives it): the rest is dropped here, so a file the user
// replaced is built by disc.ctl's line and the build's own rules. Each other file the rip wrote
// as data is a Source, each it wrote as a stream's sectors an XASource, whatever its name made
// disc.ctl say (while a stream's file still holds whole 2336-byte sectors).
void ApplyKeptForms(KeptImage& kept, Entry& root);

// Before the file list places the volume: streams that keep their recorded length and sectors.
void ApplyKeptSizes(const KeptImage& kept, VolumeLayout& layout);

// After the file list placed the volume, before the records are written: a file of 0 bytes
// names the sector its record named on the original (it takes none, so nothing moves).
void ApplyKeptExtents(const KeptImage& kept, VolumeLayout& layout);

// Once the file list has placed the volume: the data track keeps the original's length, moved by
// what the volume grew or shrank. Before the audio tracks (and the DA records that point at
// them) are placed after it.
void ApplyKeptTrack(const KeptImage& kept, const VolumeLayout& layout, DiscDescription& disc);

// After the layout: the descriptor and the records. Returns what could not be kept, for the
// build's warnings.
std::vector<std::string> ApplyKept(const KeptImage& kept, VolumeLayout& layout);

// Puts the kept raw sectors into the build's sectors as they are made, in sector order.
class KeptSectorWriter {
public:
  explicit KeptSectorWriter(const KeptImage* kept) : kept_(kept) {}
  // `raw` is the build's sector `sector` before its codes; `empty` when the build writes an empty
  // sector there; `dataBytes` of a Form 1 sector's data are a file's (the rest, past the file's
  // end, holds the build's zeros). The kept sector replaces it (and needs no codes) where the rule
  // above says.
  void Put(uint32_t sector, uint8_t* raw, SectorCode& code, bool empty,
           size_t dataBytes = cdxa::kForm1DataSize);

private:
  const KeptImage* kept_;
  size_t next_ = 0;
};

} // namespace vellisk::buildcd
