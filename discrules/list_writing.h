// The inverse of the walk: the lines of a file list whose arithmetic gives each directory and
// file the sector it has on an image. ripcd writes a rip's list with it; walked again (as buildcd
// and UpdateEXE walk it), every piece that could keep its sector lands on it.
#pragma once
#include "discrules/list_arithmetic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::discrules {

enum class PieceKind {
  Directory, // "DIR n PATH": the directory's records, or what reserves its sectors exactly
  File,      // "FILE PATH": a file that takes an entry of the game's table
  Placed,    // "LAY PATH": a file without a table entry, taking the sectors of its bytes
  Reserved,  // "DIR n PATH": a file whose sectors are kept free without a table entry (a stream
             // whose record gives a length other than its bytes)
  Entry,     // "ENTRY LENGTH SECTOR CHECK [PATH]": a slot of the game's table that names no file,
             // or (PATH) one whose sector follows the DIR line of PATH
};

struct ListPiece {
  PieceKind kind = PieceKind::File;
  std::string path;    // as the list names it (".\disc\DATA\A.BIN")
  int32_t sector = 0;  // where it lies on the image
  int32_t sectors = 0; // how many it takes on the rebuilt image; 0 stands anywhere
  int32_t records = 0; // Directory: its records (entries + 2), written when they reserve
                       // `sectors` exactly, as a user would write them
  TableEntry values{}; // Entry: the slot's values, as they stand; it takes no sectors
};

struct MovedPiece {
  size_t piece = 0;   // index into the pieces
  int32_t listed = 0; // the sector the list gives it, past the one it had
};

struct WrittenList {
  std::vector<std::string> lines; // "SADR s" first; no line ends
  int32_t gaps = 0;               // DIR lines that keep unnamed sectors free
  std::vector<MovedPiece> moved;  // pieces that the list cannot put back on their sector
};

// The pieces in the order their lines stand. Before a piece that lies past the running sector a
// DIR line of the gap's sectors keeps them free; a piece that lies before it (an earlier piece
// grew over it) is listed where the running sector is, and named in `moved`.
WrittenList WriteListLines(int32_t startSector, const std::vector<ListPiece>& pieces);

} // namespace vellisk::discrules
