/*
 * Makes raw sectors from a plan of kinds and checks finished ones against it by remaking a copy
 * with the same steps, so that making and judging follow one rule.
 */
#include "tools/cdxa/built_sectors.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_head.h"

#include <cstring>

namespace vellisk::cdxa {

BuiltSector SystemAreaSector(size_t bytes, uint32_t n) {
  if (bytes == kSystemAreaXaBytes) return n < kSystemAreaXaSectors ? kGivenSector : kEmptySector;
  if (bytes == kSystemAreaBlockBytes) return PartSector(false);
  return kEmptySector;
}

SectorCode MakeSector(uint8_t* raw, uint32_t sector, const BuiltSector& built) {
  switch (built.kind) {
  case BuiltKind::Empty:
    std::memset(raw, 0, kRawSectorSize);
    WriteSectorHead(raw, sector, {0, 0, built.submode, 0});
    return SectorCode::Form2;
  case BuiltKind::Given: WriteSyncAndAddress(raw, sector); return SectorCode::None;
  case BuiltKind::Form1:
    WriteSectorHead(raw, sector, {0, 0, built.submode, 0});
    // Clears only what follows the held data: with dataBytes 100, the caller's first 100 bytes
    // stay.
    std::memset(raw + kUserDataOffset + built.dataBytes, 0, kForm1DataSize - built.dataBytes);
    return SectorCode::Form1;
  case BuiltKind::Stream: {
    WriteSyncAndAddress(raw, sector);
    // The form is read from the sub-header already in `raw`, so the caller must fill that in
    // first.
    if (!(raw[kSubheaderOffset + 2] & kSubmodeForm2)) return SectorCode::Form1;
    static const uint8_t kNoEdc[4] = {0, 0, 0, 0};
    return std::memcmp(raw + kForm2EdcOffset, kNoEdc, 4) == 0 ? SectorCode::None
                                                              : SectorCode::Form2;
  }
  }
  return SectorCode::None;
}

bool IsBuiltAs(const uint8_t* raw, uint32_t sector, const BuiltSector& built) {
  uint8_t ours[kRawSectorSize];
  std::memcpy(ours, raw, sizeof(ours));
  // The copy keeps the sector's own data, so a mismatch lies in the parts rewritten here.
  EncodeSector(ours, MakeSector(ours, sector, built));
  return std::memcmp(ours, raw, sizeof(ours)) == 0;
}

} // namespace vellisk::cdxa
