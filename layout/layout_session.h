// The layout engine's state, the built-in game profiles and the area time.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace vellisk {

struct SystemInfo;
struct LineReader;

inline constexpr int32_t kSectorSize = 2048;
inline constexpr int32_t kEntrySize = 8; // length (4), start sector (3), check byte (1)
inline constexpr int32_t kFramesPerSecond = 75;
inline constexpr int32_t kFramesPerMinute = 4500;

// Sectors that x bytes occupy, division truncating. The sum is taken in 64 bits so that lengths
// just below 2 GiB, and large directory reservations, do not overflow on the way.
inline int32_t SectorsFor(int64_t bytes) {
  return int32_t((bytes + (kSectorSize - 1)) / kSectorSize);
}

// A sector number moved by `count` sectors, wrapping as 32-bit arithmetic does on the machine
// instead of overflowing.
inline int32_t AddSectors(int32_t sector, int32_t count) {
  return int32_t(uint32_t(sector) + uint32_t(count));
}

struct LayoutSession {
  int32_t ProfileIndex;  // row of ProfileTable; 0 is no profile
  int32_t AreaMinute;    // 0..255
  int32_t AreaSecond;    // 0..59
  int32_t AreaFrame;     // 0..74
  int32_t StartSector;   // from SADR or BASE
  int32_t RunningSector; // where the next file is placed
  uint8_t Entry[kEntrySize];
  int32_t TableFill; // bytes of Table filled so far
  // The file table being built: EntryCount * 8 bytes of the selected profile, present from a HOL
  // line to the end of one file list.
  std::optional<std::vector<uint8_t>> Table;
  int32_t Region; // 0 Japan, 1 North America, 2 Europe
  uint32_t Depth; // indentation of the control-file writer
  SystemInfo* SystemLink;
  LineReader* ReaderLink;
};

struct ProfileRow {
  int32_t Number;
  int32_t TableOffset; // byte offset of the file table in the boot executable
  int32_t EntryCount;  // entries of 8 bytes
};

inline constexpr int kProfileCount = 32;
extern const ProfileRow ProfileTable[kProfileCount];

// Selects the profile row of a disc identifier (exact, case-sensitive); row 0 when unknown.
void SetType(LayoutSession& session, const char* discId);

// Frames from the current area time to the time "m:s:f"; missing or malformed parts count as 0.
int32_t AreaDelta(const LayoutSession& session, const char* time);

// The area time becomes the given time minus the current one, wrapped to 24 bits.
void SetAreaTime(LayoutSession& session, const char* time);

} // namespace vellisk
