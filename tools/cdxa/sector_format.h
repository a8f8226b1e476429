// The CD-ROM XA Mode 2 raw sector: offsets, sizes and the sub-header's bits.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vellisk::cdxa {

constexpr size_t kRawSectorSize = 2352;
constexpr size_t kSyncSize = 12;
constexpr size_t kHeaderOffset = 12;    // minute, second, frame (BCD), mode
constexpr size_t kSubheaderOffset = 16; // file, channel, submode, coding, then the same four again
constexpr size_t kSubheaderSize = 8;
constexpr size_t kUserDataOffset = 24;
constexpr size_t kXaSectorSize = kRawSectorSize - kSubheaderOffset; // 2336: what sectrim keeps

constexpr size_t kForm1DataSize = 2048;
constexpr size_t kForm1EdcOffset = kUserDataOffset + kForm1DataSize; // 2072
constexpr size_t kEccPOffset = kForm1EdcOffset + 4;                  // 2076 (0x81C), 172 bytes
constexpr size_t kEccQOffset = kEccPOffset + 172;                    // 2248 (0x8C8), 104 bytes
constexpr size_t kForm2DataSize = 2324;
constexpr size_t kForm2EdcOffset = kUserDataOffset + kForm2DataSize; // 2348

static_assert(kEccQOffset + 104 == kRawSectorSize, "Form 1 fills the raw sector");
static_assert(kForm2EdcOffset + 4 == kRawSectorSize, "Form 2 fills the raw sector");
static_assert(kXaSectorSize == 2336, "a stripped stream sector");

// Sub-header submode bits.
constexpr uint8_t kSubmodeEndOfRecord = 0x01;
constexpr uint8_t kSubmodeVideo = 0x02;
constexpr uint8_t kSubmodeAudio = 0x04;
constexpr uint8_t kSubmodeData = 0x08;
constexpr uint8_t kSubmodeTrigger = 0x10;
constexpr uint8_t kSubmodeForm2 = 0x20;
constexpr uint8_t kSubmodeRealTime = 0x40;
constexpr uint8_t kSubmodeEndOfFile = 0x80;

struct Subheader {
  uint8_t file = 0;
  uint8_t channel = 0;
  uint8_t submode = 0;
  uint8_t coding = 0;
};
static_assert(sizeof(Subheader) == 4, "one copy of the sub-header");

// The first track's data begins two seconds (150 sectors) into the disc: sector 0 is 00:02:00.
constexpr uint32_t kFirstTrackPause = 150;
constexpr uint32_t kSectorsPerSecond = 75;
constexpr uint32_t kSectorsPerMinute = 4500;
// Disc addresses run from 00:00:00 to 99:59:74: two BCD minute digits carry no more.
constexpr uint32_t kAddressableSectors = 100 * kSectorsPerMinute;
// The largest address that two BCD minute digits can carry, counted from sector 0.
constexpr uint32_t kMaxSectors = kAddressableSectors - kFirstTrackPause;
// What the longest recordable discs hold: 80 minutes.
constexpr uint32_t kRecordableSectors = 80 * kSectorsPerMinute;

struct DiscTime {
  uint32_t minute = 0;
  uint32_t second = 0;
  uint32_t frame = 0;
};

inline DiscTime TimeOfSectors(uint32_t sectors) {
  return {sectors / kSectorsPerMinute, sectors / kSectorsPerSecond % 60,
          sectors % kSectorsPerSecond};
}

inline uint8_t ToBcd(uint32_t value) { return uint8_t((value / 10) << 4 | (value % 10)); }

} // namespace vellisk::cdxa
