// What a rip kept beside its file list (cdxa/kept_volume.h), written back: the Track's
// `OptionalKeep PATH` (or `Keep PATH`) names keep.txt. The descriptor's identifiers, dates and
// other bytes are the original's, the layout's own fields aside (its volume space size and the
// track's length move by what the volume grew or shrank); every directory record keeps its date,
// flags, XA attributes, file number and version; a stream recorded with another length than its
// file's keeps that length and its sectors while its file holds the bytes the rip wrote; and each
// kept raw sector is written in place of the build's where the build has the same data there
// (so a file that was changed gets the build's own sectors), and a kept sector that nothing named
// also where the build has an empty sector.
//
// keep.txt is read once, before the layout, and what it says is taken into the description: the
// layout, the file list and the sectors then follow the description's kept facts (description.h)
// as they follow its lines, and meet keep.txt nowhere else.
#pragma once
#include "tools/buildcd/description.h"
#include "tools/buildcd/description_lines.h"
#include "tools/buildcd/sector_pipeline.h"

#include <optional>
#include <string>
#include <vector>

namespace vellisk::buildcd {

// A Keep or OptionalKeep line of the Track; false for any other keyword.
bool ReadKeepLine(const DescriptionLine& line, KeepReference& reference);

// Reads the keep file that `disc.keep` names and the raw sectors it names (paths below the keep
// file's folder) into the description; nothing when it names none, or an optional one that does
// not exist. DescriptionError naming the file and line for what cannot be read.
//
// What is kept of a file holds only while the file holds the bytes the rip wrote (its size, where
// keep.txt gives it): a file the user replaced keeps only its record's name and place, and is
// built by disc.ctl's line and the build's own rules. Each other file the rip wrote as data is a
// Source, each it wrote as a stream's sectors an XASource, whatever its name made disc.ctl say
// (while a stream's file still holds whole 2336-byte sectors).
void TakeKept(DiscDescription& disc);

// Puts a record's kept fields into the record as the layout wrote it (`record` is a whole
// directory record); adds to `lost` what it cannot keep.
void PutKeptFields(uint8_t* record, const KeptFields& kept, std::vector<std::string>& lost);

// Puts the kept descriptor bytes into the layout's sector 16 (`descriptor`), the volume space size
// moved by what the volume grew; `tables` are the sectors where the build put its four path
// tables. Adds to `lost` what it cannot keep.
void PutKeptDescriptor(uint8_t* descriptor, const KeptVolumeFacts& kept, uint32_t volumeSectors,
                       const uint32_t tables[4], std::vector<std::string>& lost);

// The kept length of the data track, moved by what the volume grew or shrank; nothing where the
// build's own length (the volume, its Empty sectors and PostGap) stands.
std::optional<uint32_t> KeptTrackSectors(const KeptVolumeFacts& kept, uint32_t volumeSectors);

// Puts the kept raw sectors into the build's sectors as they are made, in sector order.
class KeptSectorWriter {
public:
  explicit KeptSectorWriter(const std::vector<KeptRawSectors>& runs) : runs_(runs) {}
  // `raw` is the build's sector `sector` before its codes; `empty` when the build writes an empty
  // sector there. The kept sector replaces it (and needs no codes) where the rule above says.
  void Put(uint32_t sector, uint8_t* raw, SectorCode& code, bool empty);

private:
  const std::vector<KeptRawSectors>& runs_;
  size_t next_ = 0;
};

} // namespace vellisk::buildcd
