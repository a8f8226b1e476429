// The one walk of a file list's arithmetic: a running sector carried over the lines.
//
//   SADR s   the start sector becomes s, and the running sector with it
//   DIR n    the running sector moves by (n * 64 + 2047) / 2048
//   FILE     the file lies at the running sector, which moves past its (bytes + 2047) / 2048
//   LAY      the same for a file that takes no entry of the game's table (SYSTEM.CNF, the boot
//            file): it grows as a FILE line's file does, and what follows it moves
//
// UpdateEXE writes the game's table from it and buildcd lays the image out by it, so the table
// names the image's sectors by construction. Lines that the arithmetic reads in more than one
// way are the cases below; a policy says for each what is taken, what is skipped with a message
// and what is refused. The program keeps its tolerant reading (it writes a table and knows nothing
// of path tables or the end of a disc), buildcd refuses what no image can hold, naming the line.
#pragma once
#include "discrules/list_lines.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vellisk::discrules {

enum class ListCase {
  NoStart,           // SADR without a number before any SADR with one
  LineBeforeStart,   // DIR or FILE before any SADR with a number
  NumberPast32Bits,  // SADR or DIR with a number that 32 bits cannot hold
  StartInPathTables, // SADR before the first sector after the path tables
  NegativeDir,       // DIR with a count below 0, which moves the running sector back
  PastTheDisc,       // a line that reaches beyond the last sector the disc can address
};
inline constexpr int kListCaseCount = 6;

// The keyword of a file placed without a table entry: ours, as TABLE and ENTRY are.
inline constexpr std::string_view kLayKeyword = "LAY";

enum class Response {
  Take,   // the line does what the arithmetic says (NumberPast32Bits has none: it is skipped)
  Skip,   // the line moves nothing (SADR: the running sector goes back to the start), and says so
  Refuse, // the line is an error; the walk stops there
};

// What a case's message is made from.
struct CaseFacts {
  std::string_view keyword;
  std::string_view argument;
  int32_t startSector = 0;
  int64_t firstFreeSector = 0;
  int64_t reached = 0; // the sector a line would reach
};

struct CaseRule {
  Response response = Response::Take;
  std::string (*message)(const CaseFacts&) = nullptr; // for Skip and Refuse
};

struct PlacementPolicy {
  CaseRule rules[kListCaseCount];
  const CaseRule& operator[](ListCase c) const { return rules[int(c)]; }
};

// UpdateEXE's reading: every line is taken as the arithmetic reads it, a number beyond 32 bits is
// skipped with a message, sector numbers wrap at 32 bits.
extern const PlacementPolicy kTolerantPolicy;
// buildcd's reading: what would put a sector where no image can have it is refused.
extern const PlacementPolicy kStrictPolicy;

// Where the volume leaves room for the list; the tolerant walk has no limits.
struct ListBounds {
  int64_t firstFreeSector = INT64_MIN; // the first sector after the path tables
  int64_t sectorLimit = INT64_MAX;     // the running sector may reach this, not go past it
};

// The walk's state between lines. The program keeps it in its LayoutSession, so a list without
// a SADR line goes on from what BASE or the previous list left.
struct ListWalk {
  int32_t startSector = 0;
  int32_t runningSector = 0;
  bool started = false; // a SADR line with a number was read
};

enum class Placed { Nothing, Start, Sectors };

struct LinePlacement {
  Response response = Response::Take;
  std::string message; // for Skip and Refuse
  Placed placed = Placed::Nothing;
  int32_t first = 0;   // Sectors: the first sector of the line's (the file's start for FILE)
  int32_t sectors = 0; // Sectors: how many the running sector moved by
};

// Walks one line: SADR and DIR read their number from `argument`, FILE and LAY take
// `fileBytes` (the caller measures the file); any other keyword places nothing (TABLE and ENTRY describe the
// game's table, table_lines.h: neither moves the running sector under either policy). A refused line leaves `walk` as it
// was.
LinePlacement PlaceLine(ListWalk& walk, const PlacementPolicy& policy, const ListBounds& bounds,
                        std::string_view keyword, std::string_view argument, int64_t fileBytes = 0);

} // namespace vellisk::discrules
