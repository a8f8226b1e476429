/*
 * Writes file list lines that put pieces back on their sectors by replaying the walk's running
 * sector while it writes. Ahead of the running sector it fills the gap with a DIR line; behind it,
 * it records the piece as moved and carries on. The pieces must come in the order their lines are
 * to stand.
 */
#include "discrules/list_writing.h"

#include "discrules/list_arithmetic.h"
#include "discrules/list_placement.h"
#include "discrules/table_lines.h"

namespace vellisk::discrules {

namespace {

std::string GapLine(int32_t gap) {
  return "DIR " + std::to_string(DirCountOfSectors(gap)) + " ; " + std::to_string(gap) +
         " free sector" + (gap == 1 ? "" : "s");
}

std::string PieceLine(const ListPiece& piece) {
  switch (piece.kind) {
  case PieceKind::Directory: {
    // The record count is kept only if it reserves the same sectors: 5 records need (320 + 2047) /
    // 2048 = 1, so a one-sector directory is written as DIR 5, while a two-sector one gets a count
    // made from its sectors.
    const int64_t count = SectorsOfDirCount(piece.records) == piece.sectors
                              ? int64_t(piece.records)
                              : DirCountOfSectors(piece.sectors);
    return "DIR " + std::to_string(count) + " " + piece.path;
  }
  case PieceKind::File: return "FILE " + piece.path;
  case PieceKind::Placed:
    return std::string(kLayKeyword) + " " + piece.path + " ; a file without a table entry";
  case PieceKind::Reserved:
    return "DIR " + std::to_string(DirCountOfSectors(piece.sectors)) + " " + piece.path +
           " ; a file without a table entry";
  case PieceKind::Entry:
    return piece.path.empty() ? EntryLine(piece.values) + " ; names no file of the image"
                              : EntryLine(piece.values, piece.path) +
                                    " ; its sector is where the DIR line of its file lies";
  }
  return {};
}

} // namespace

WrittenList WriteListLines(int32_t startSector, const std::vector<ListPiece>& pieces) {
  WrittenList list;
  list.lines.push_back("SADR " + std::to_string(startSector));
  int32_t running = startSector;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const ListPiece& piece = pieces[i];
    // A piece without sectors, such as an ENTRY, causes neither a gap nor a move, whatever its
    // sector says.
    if (piece.sectors > 0) {
      if (piece.sector > running) {
        list.lines.push_back(GapLine(piece.sector - running));
        ++list.gaps;
        running = piece.sector;
      } else if (piece.sector < running) {
        list.moved.push_back({i, running});
      }
    }
    list.lines.push_back(PieceLine(piece));
    // With a start of 24, a piece of 2 sectors leaves 26 here; a next piece at 30 then gets a gap
    // of 4.
    running += piece.sectors;
  }
  return list;
}

} // namespace vellisk::discrules
