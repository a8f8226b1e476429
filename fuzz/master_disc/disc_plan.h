// The disc a fuzz input describes: the freedoms it uses (each one only where it is allowed), the
// folders, the files and streams, where each lies, and a game whose boot executable holds a file
// table, written with its own tool's arithmetic, that names some of them.
#pragma once
#include "fuzz/master_disc/mastered_disc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::fuzzing {

// What a mastering tool may do that the target can hold back; the names are those of the option
// MASTER_DISC_HOLD_BACK.
enum Freedom : uint32_t {
  kRecordOrder = 1u << 0,     // records in plain byte order or in the order of their sectors
  kFullDirectories = 1u << 1, // folders of more records than 64 bytes each would fit
  kSpareDirectorySectors = 1u << 2,
  kEmptyFileSectors = 1u << 3, // a 0-byte file with a sector of its own, or the next file's
  kOwnerIds = 1u << 4,         // XA owner and group ids
  kAttributeBits = 1u << 5,    // any permission bits; a stream's attributes saying Form 1
  kNamesWithoutDot = 1u << 6,
  kVersions = 1u << 7,          // ;0 to ;12
  kDates = 1u << 8,             // a date and time zone of its own for every record
  kGaps = 1u << 9,              // sectors that nothing names, of data or empty, and past the volume
  kSystemArea = 1u << 10,       // system area sectors of any form, with or without a licence
  kPathTables = 1u << 11,       // path tables elsewhere, without their optional copies
  kStreamsOf2048 = 1u << 12,    // streams recorded as their sectors x 2048
  kHiddenAssociated = 1u << 13, // record flags
  kSubHeaders = 1u << 14,       // any file number, channel and coding; other sub-header modes
  kDeepFolders = 1u << 15,      // folders down to nine levels
  kStreamLast = 1u << 16,       // a stream recorded as its bytes as the track's last sectors
  kTableOrder = 1u << 17,       // the game's table in an order of its own, not its files' sectors
  kAllFreedoms = (1u << 18) - 1,
};

struct FreedomName {
  Freedom freedom;
  const char* name;
};
extern const FreedomName kFreedomNames[18];

// The freedoms that a comma-separated list of names holds back from all; an unknown name is
// reported in `unknown`.
uint32_t AllowedFreedoms(const std::string& holdBack, std::string& unknown);

struct TableSlotPlan {
  size_t file = SIZE_MAX; // SIZE_MAX: an entry that names no file
  uint32_t length = 0, sector = 0;
  uint8_t check = 0;
};

struct PlannedGame {
  MasteredDisc disc;
  uint32_t used = 0; // the freedoms the disc uses
  size_t boot = 0;   // the boot executable in disc.files
  size_t tableOffset = 0;
  std::vector<TableSlotPlan> table; // written into the executable
  size_t grow = SIZE_MAX;           // the file that grows after the unchanged rebuild
  uint32_t growBy = 0;              // bytes
};

// The file that grows: any file but the executable and the streams, or only one of those that the
// game's table names (ripcd writes the others as DIR lines of the sectors they had).
enum class GrowChoice { AnyFile, NamedFile };

PlannedGame PlanGame(const uint8_t* data, size_t size, uint32_t allowed,
                     GrowChoice grow = GrowChoice::AnyFile);

} // namespace vellisk::fuzzing
