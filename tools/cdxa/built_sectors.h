// What buildcd writes at each sector of a data track, stated once: buildcd makes its sectors by
// it, and ripcd judges an image's sectors by making each again by it from the sector's own data
// and comparing the bytes. A sector is one of four kinds:
//
//   empty   zero data, submode Form 2, EDC computed (system area padding, stream padding,
//           `Empty`, `PostGap`, and what a rip's sectors that nothing names are judged against)
//   given   sub-header, data and codes as given (the 12 sectors of a 2336-byte system area)
//   form 1  a sub-header of file 0, channel 0 and coding 0 with the submode below, the data
//           given (zeros after a file's last byte), EDC and P and Q parity computed
//   stream  sub-header and data as given (an XASource sector): Form 1 gets its codes, Form 2 its
//           EDC, except an EDC given as zero, which stays zero
//
// and the parts of the volume are written as these kinds:
//
//   system area   28,032 bytes: 12 given, 4 empty; 32,768 bytes: 16 form 1 data; none: 16 empty
//   descriptor    form 1, data and end of record (the set is one record)
//   terminator    form 1, data, end of record and end of file
//   path tables, directories, Source files
//                 form 1 of their type (data; a file may say audio or video), the last sector of
//                 each also end of record and end of file
//   XASource files  stream sectors, then empty ones up to the sectors its length takes
#pragma once
#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_format.h"

#include <cstddef>
#include <cstdint>

namespace vellisk::cdxa {

// The codes a made sector still needs.
enum class SectorCode : uint8_t {
  None,  // written as it stands (a given system area, a Form 2 stream sector without EDC)
  Form1, // EDC and ECC
  Form2, // EDC
};

enum class BuiltKind : uint8_t { Empty, Given, Form1, Stream };

struct BuiltSector {
  BuiltKind kind = BuiltKind::Empty;
  uint8_t submode = 0;                   // form 1: the submode byte of both sub-header copies
  uint16_t dataBytes = kForm1DataSize;   // form 1: the bytes of data it holds, zeros after them
};
static_assert(sizeof(BuiltSector) == 4, "one word a sector, for a whole track's plan");

constexpr uint8_t kSubmodeEnds = kSubmodeEndOfRecord | kSubmodeEndOfFile;

constexpr BuiltSector kEmptySector{BuiltKind::Empty, kSubmodeForm2};
constexpr BuiltSector kGivenSector{BuiltKind::Given};
constexpr BuiltSector kStreamSector{BuiltKind::Stream};
constexpr BuiltSector kDescriptorSector{BuiltKind::Form1, kSubmodeData | kSubmodeEndOfRecord};
constexpr BuiltSector kTerminatorSector{BuiltKind::Form1, kSubmodeData | kSubmodeEnds};

// A sector of a path table, a directory or a Source file, `type` its submode's type bits
// (kSubmodeData for all but a file whose attributes say audio or video); the last one of the
// part ends the record and the file, and holds `lastBytes` of data.
constexpr BuiltSector PartSector(bool last, uint8_t type = kSubmodeData,
                                 size_t lastBytes = kForm1DataSize) {
  return {BuiltKind::Form1, uint8_t(type | (last ? kSubmodeEnds : 0)),
          uint16_t(last ? lastBytes : kForm1DataSize)};
}

// The last of the `sectors` sectors of a Source file of `size` bytes: the bytes of it the file
// holds (none when its sectors hold more than its bytes), zeros after them.
constexpr BuiltSector FileLastSector(uint64_t size, uint32_t sectors,
                                     uint8_t type = kSubmodeData) {
  const uint64_t before = sectors > 0 ? uint64_t(sectors - 1) * kForm1DataSize : 0;
  const uint64_t held = size > before ? size - before : 0;
  return PartSector(true, type, size_t(held < kForm1DataSize ? held : kForm1DataSize));
}

// A run of sectors of one part, every one but the last `each`.
struct BuiltRun {
  uint32_t count = 0;
  BuiltSector each = kEmptySector;
  BuiltSector last = kEmptySector;
  constexpr const BuiltSector& At(uint32_t i) const { return i + 1 == count ? last : each; }
};

constexpr BuiltRun EmptyRun(uint32_t count) { return {count, kEmptySector, kEmptySector}; }
constexpr BuiltRun DescriptorRun() { return {1, kDescriptorSector, kDescriptorSector}; }
constexpr BuiltRun TerminatorRun() { return {1, kTerminatorSector, kTerminatorSector}; }
// A path table or a directory.
constexpr BuiltRun TableRun(uint32_t count) {
  return {count, PartSector(false), PartSector(true)};
}
// A Source file of `size` bytes in `sectors` sectors, `type` the type bits of its attributes.
constexpr BuiltRun SourceFileRun(uint64_t size, uint32_t sectors, uint8_t type = kSubmodeData) {
  return {sectors, PartSector(false, type), FileLastSector(size, sectors, type)};
}
// An XASource file of `sectors` sectors: its `streamSectors` sectors of 2336 bytes, then the
// padding up to the sectors its length takes.
constexpr BuiltRun StreamRun(uint32_t streamSectors, uint32_t sectors) {
  const uint32_t count = streamSectors < sectors ? streamSectors : sectors;
  return {count, kStreamSector, kStreamSector};
}
constexpr BuiltRun StreamPaddingRun(uint32_t streamSectors, uint32_t sectors) {
  return EmptyRun(sectors - StreamRun(streamSectors, sectors).count);
}

// Sector n (0-15) of a system area of `bytes` bytes (28,032, 32,768, or 0 for none).
BuiltSector SystemAreaSector(size_t bytes, uint32_t n);

// Makes `raw` sector `sector` as `built` says: writes its sync and address, its sub-header (but
// for given and stream sectors, which hold their own) and its zeros, over the data that `raw`
// holds. Returns the codes it still needs (EncodeSector).
SectorCode MakeSector(uint8_t* raw, uint32_t sector, const BuiltSector& built);

inline void EncodeSector(uint8_t* raw, SectorCode code) {
  switch (code) {
  case SectorCode::None: break;
  case SectorCode::Form1: EncodeForm1(raw); break;
  case SectorCode::Form2: EncodeForm2(raw); break;
  }
}

// Whether the raw sector `raw` is sector `sector` as buildcd writes it by `built` from the data
// it holds.
bool IsBuiltAs(const uint8_t* raw, uint32_t sector, const BuiltSector& built);

} // namespace vellisk::cdxa
