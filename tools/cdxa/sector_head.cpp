/*
 * Fills the first 24 bytes of a raw Mode 2 sector: sync, BCD address and mode, then the sub-header
 * twice. The user data and codes are left untouched.
 */
#include "tools/cdxa/sector_head.h"

#include <cstring>

namespace vellisk::cdxa {

void WriteSyncAndAddress(uint8_t* raw, uint32_t sector) {
  static const uint8_t kSync[kSyncSize] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  std::memcpy(raw, kSync, kSyncSize);
  // Sector 0 becomes 150, hence 00:02:00; sector 449849 gives 99:59:74, the last address two BCD
  // digits can hold.
  const DiscTime time = TimeOfSectors(sector + kFirstTrackPause);
  raw[kHeaderOffset + 0] = ToBcd(time.minute);
  raw[kHeaderOffset + 1] = ToBcd(time.second);
  raw[kHeaderOffset + 2] = ToBcd(time.frame);
  raw[kHeaderOffset + 3] = 2; // Mode 2
}

void WriteSectorHead(uint8_t* raw, uint32_t sector, const Subheader& subheader) {
  WriteSyncAndAddress(raw, sector);
  const uint8_t copy[4] = {subheader.file, subheader.channel, subheader.submode, subheader.coding};
  std::memcpy(raw + kSubheaderOffset, copy, 4);
  std::memcpy(raw + kSubheaderOffset + 4, copy, 4);
}

} // namespace vellisk::cdxa
