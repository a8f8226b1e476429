// The file list of a ripped volume: HOL, SADR, a DIR line for every directory, a line for every
// file and the EXE line, in the order whose arithmetic gives each file and directory the sector
// it has on the image; discrules::WriteListLines writes the lines and the gaps between them.
//
// With a game table that names the volume's files, a TABLE line after HOL says where it lies, the
// files it names stand as FILE lines in the table's order, each slot that names no file as an
// ENTRY line of its values in its place, and every other file as a LAY line: UpdateEXE places
// it without giving it an entry, so the table it writes is the one the image had, slot for slot,
// and a file that grows (the boot file) moves what follows it, in the table and the image alike.
// Without such a table every file is a FILE line, in sector order (and the EXE line stands as a
// comment when no table place is known). Either way a stream that keeps its recorded length is a
// DIR line of its record's sectors and, without the table's order but with a table place, an
// ENTRY line of its record that follows that line, so the walk counts the sectors the image
// gives it.
#pragma once
#include "tools/ripcd/boot_file.h"
#include "tools/ripcd/volume_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// What was ripped of each entry of the volume (indexed like RippedVolume::entries).
struct RippedFile {
  bool carried = false; // false: left out (a stream of a .iso), named in the summary
  uint32_t length = 0;  // bytes written: the file's size, or 2336 a sector for a stream
  uint8_t check = 0;    // the exclusive-or of every 512th byte written
};

struct ListPlan {
  std::string text; // filelist.txt, every line ended by CR LF
  uint32_t startSector = 0;
  uint32_t endSector = 0; // where the list's walk ends: the sector after its last piece
  uint32_t gaps = 0;
  bool tableOrder = false;
  std::vector<std::string> moved; // entries that cannot keep their sector, and why
};

// Sectors that a ripped file takes on the rebuilt image: those of its ripped length, or those of
// its record when a stream's record gives another length or ends before its blocks (it is rebuilt
// as the record says).
uint32_t RebuiltSpan(const VolumeEntry& entry, const RippedFile& ripped);
bool KeepsRecordedLength(const VolumeEntry& entry, const RippedFile& ripped);

// The identifier that buildcd writes for an entry's record from the rip and its keep.txt: a
// directory's name; a file's "NAME.EXT;1", or the original's own up to its ';' where that differs
// ("README;1", kept by an IDENTIFIER line). The version is patched in after.
std::string RebuiltIdentifier(const VolumeEntry& entry);

// A directory's records as buildcd writes them (its children, in order): sorted as buildcd sorts
// them, or in the original's order when that is another (`placed`: keep.txt then gives every
// record its PLACE).
struct RebuiltRecords {
  std::vector<size_t> children;
  bool placed = false;
};
RebuiltRecords RebuiltRecordsOf(const RippedVolume& volume, const VolumeEntry& directory);

// `root` is how the list names the ripped tree (".\disc"); `tableLines` (TABLEAT and NAMES lines
// of other tables) stand after the files and before the EXE line, which writes them.
ListPlan PlanFileList(const RippedVolume& volume, const BootFacts& boot, const TableMatch& table,
                      const std::vector<RippedFile>& ripped, const std::string& root,
                      const std::vector<std::string>& tableLines = {});

} // namespace vellisk::ripcd
