// File-table entries and the patch of the boot executable.
#pragma once
#include "discrules/list_arithmetic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk {

struct LayoutSession;

// What a FILE line's path named. A file that cannot be read, and one of 2 GiB or more (whose
// length the table's arithmetic cannot hold), get the entry of length 0.
enum class FileFound { Read, Unreadable, TooLarge };

struct EntryOutcome {
  FileFound file = FileFound::Read;
  bool tableFull = false; // the entry was not stored, though RunningSector moved past the file
};

// Places the file at RunningSector, builds its entry in Entry and appends it to the table when
// there is one (a HOL line made it) for a game with a table place (a profile other than row 0, or a
// TABLE line). The check byte follows the table's rule.
EntryOutcome AddFileEntry(LayoutSession& session, const char* path);

// An ENTRY line: the values go into Entry and the next slot as they stand, and RunningSector does
// not move (they name no file the list places). False when the table had no room left.
bool AddRawEntry(LayoutSession& session, const discrules::TableEntry& entry);

// The table slots that FILE lines filled: the slot's first byte in the table and the line's path.
struct FileSlot {
  int32_t at = 0;
  std::string path;
};

// Copies the table into the executable at its place's offset and writes it back; without a
// table the executable is written back unchanged. An executable that ends before the table's end
// is refused with a message and left untouched. A slot of `fileSlots` that names the executable
// itself gets the check byte of the executable as written, table and all (the FILE line measured
// it before); where no check byte can be the executable's (its own byte lies at a multiple of 512
// and the other bytes there do not cancel), a message says so and the slot keeps the measured one.
void WriteExecutableTable(LayoutSession& session, const char* path,
                          const std::vector<FileSlot>& fileSlots = {});

// A list path as the table writers open it: folder, name and extension joined again ("" for an
// empty path; a name without a dot is that name alone).
std::string RebuildPath(const char* path);

// The file's length in bytes, or 0 when it cannot be opened or is 2 GiB or more (no message).
int32_t FileLength(const char* path);

// Exclusive-or of the bytes at every multiple of 512 below the length; 0 when not loadable.
uint8_t CheckByte(const char* path);

} // namespace vellisk
