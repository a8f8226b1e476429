// The layout engine's state, the built-in game profiles and the area time.
#pragma once
#include "discrules/game_tables.h"
#include "discrules/list_arithmetic.h"
#include "discrules/table_lines.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vellisk {

struct SystemInfo;
struct LineReader;

inline constexpr int32_t kEntrySize =
    int32_t(discrules::kEntrySize); // length (4), start sector (3), check byte (1)
inline constexpr int32_t kFramesPerSecond = 75;
inline constexpr int32_t kFramesPerMinute = 4500;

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
  // Where the table lies for a game that no profile knows: a TABLE line after its HOL line. It
  // lives as Table does, from that line to the end of one file list.
  std::optional<discrules::TablePlace> ListedTable;
};

// The built-in game profiles, one table with ripcd's (discrules/game_tables.h).
using ProfileRow = discrules::ProfileRow;
using discrules::kProfileCount;
inline constexpr const ProfileRow (&ProfileTable)[kProfileCount] = discrules::kProfileTable;

// The table that FILE, ENTRY and EXE lines fill and write: the selected profile's when its row has
// a table, else the one a TABLE line described; nothing for a game without either.
std::optional<discrules::TablePlace> TablePlaceOf(const LayoutSession& session);

// Selects the profile row of a disc identifier (exact, case-sensitive); row 0 when unknown.
void SetType(LayoutSession& session, const char* discId);

// Frames from the current area time to the time "m:s:f"; missing or malformed parts count as 0.
int32_t AreaDelta(const LayoutSession& session, const char* time);

// The area time becomes the given time minus the current one, wrapped to 24 bits.
void SetAreaTime(LayoutSession& session, const char* time);

} // namespace vellisk
