// The inverse of the walk: a layout written as lines and walked again gives the same layout.
#include "discrules/list_writing.h"

#include "discrules/list_arithmetic.h"
#include "discrules/list_lines.h"
#include "discrules/list_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vellisk::discrules {
namespace {

// Each line ends in CR LF, so the expected texts below check line content and order together as
// one string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Walks the written list as buildcd does and gives each named path the sector it lands on.
std::map<std::string, int32_t> Walked(const std::string& text,
                                      const std::map<std::string, int64_t>& fileBytes) {
  // Keyed by path, so a path written twice keeps only its last sector; the pieces of one list need
  // distinct paths.
  std::map<std::string, int32_t> landed;
  // The walk begins without a start sector, and the strict reading refuses a DIR or FILE before
  // SADR, so the written list must open with its SADR line.
  ListWalk walk;
  for (const ListLine& line : SplitListText(text)) {
    // Only FILE and LAY lines carry a path as their argument. A DIR line's argument is its count,
    // which is not found here and gives 0 bytes.
    const auto bytes = fileBytes.find(line.argument);
    const LinePlacement placed =
        PlaceLine(walk, kStrictPolicy, ListBounds{22, 449850}, line.keyword, line.argument,
                  bytes == fileBytes.end() ? 0 : bytes->second);
    // A refusal fails the test but does not end the loop, so later lines are still walked and
    // reported.
    EXPECT_NE(placed.response, Response::Refuse) << placed.message;
    if (line.keyword == "FILE" || line.keyword == kLayKeyword)
      landed[line.argument] = placed.first;
    // A DIR line that only fills a gap names no path and is left out, though it still moves the
    // walk on.
    if (line.keyword == "DIR" && !line.place.empty()) landed[line.place] = placed.first;
  }
  return landed;
}

ListPiece Directory(const char* path, int32_t sector, int32_t sectors, int32_t records) {
  return {PieceKind::Directory, path, sector, sectors, records};
}
ListPiece File(const char* path, int32_t sector, int32_t sectors) {
  return {PieceKind::File, path, sector, sectors, 0};
}
ListPiece Reserved(const char* path, int32_t sector, int32_t sectors) {
  return {PieceKind::Reserved, path, sector, sectors, 0};
}
ListPiece Placed(const char* path, int32_t sector, int32_t sectors) {
  return {PieceKind::Placed, path, sector, sectors, 0};
}
// An entry has no path and takes no sectors, so it must not shift the pieces after it.
ListPiece Entry(uint32_t length, uint32_t sector, uint8_t check) {
  return {PieceKind::Entry, "", 0, 0, 0, {length, sector, check}};
}

// The running sector goes 22, 23, 25, 28 over the three directories. A.BIN belongs at 30, so 2
// free sectors are written as DIR 64, at 32 records a sector. WIDE needs 2 sectors for 40 records
// but holds 3, hence DIR 96.
TEST(WriteListLines, WritesDirectoriesFilesAndGapsAsAUserWould) {
  const WrittenList list =
      WriteListLines(22, {Directory(".\\disc", 22, 1, 6), Directory(".\\disc\\MANY", 23, 2, 42),
                          Directory(".\\disc\\WIDE", 25, 3, 40), File(".\\disc\\A.BIN", 30, 3),
                          File(".\\disc\\EMPTY.DAT", 0, 0), Entry(5000, 900, 0x3C),
                          Reserved(".\\disc\\B.BIN", 33, 1), File(".\\disc\\C.BIN", 35, 1),
                          Placed(".\\disc\\D.EXE", 36, 2)});
  EXPECT_EQ(Joined(list.lines), "SADR 22\r\n"
                                "DIR 6 .\\disc\r\n"
                                "DIR 42 .\\disc\\MANY\r\n"
                                "DIR 96 .\\disc\\WIDE\r\n" // more sectors than its records need
                                "DIR 64 ; 2 free sectors\r\n"
                                "FILE .\\disc\\A.BIN\r\n"
                                "FILE .\\disc\\EMPTY.DAT\r\n"
                                "ENTRY 5000 900 0x3C ; names no file of the image\r\n"
                                "DIR 32 .\\disc\\B.BIN ; a file without a table entry\r\n"
                                "DIR 32 ; 1 free sector\r\n"
                                "FILE .\\disc\\C.BIN\r\n"
                                "LAY .\\disc\\D.EXE ; a file without a table entry\r\n");
  // Counts the gap lines, not their sectors: 2 free sectors before A.BIN and 1 before C.BIN make
  // two gaps.
  EXPECT_EQ(list.gaps, 2);
  // EMPTY.DAT gives sector 0 while the list stands at 33, yet a piece without sectors does not
  // count as moved.
  EXPECT_TRUE(list.moved.empty());
}

TEST(WriteListLines, WalkedAgainEveryPieceLandsOnItsSector) {
  struct Case {
    const char* name;
    int32_t start;
    std::vector<ListPiece> pieces;
    std::vector<size_t> moved; // pieces that cannot keep their sector
  };
  // In the third case GREW.BIN fills 23 to 26, so NEXT.BIN lands on 27 instead of 25 and ends
  // before 29. AFTER.BIN still keeps 30, behind a gap of one sector: a move does not spread past
  // the next gap. In the second case W.BIN ends exactly at the bound 449850, which the strict
  // reading still accepts.
  const Case cases[] = {
      {"one after another",
       22,
       {Directory(".\\disc", 22, 1, 4), Directory(".\\disc\\A", 23, 1, 3),
        File(".\\disc\\A\\X.BIN", 24, 3), File(".\\disc\\Y.BIN", 27, 1)},
       {}},
      {"gaps before, between and inside directories",
       40,
       {Directory(".\\disc", 41, 2, 5), File(".\\disc\\X.BIN", 100, 7),
        Reserved(".\\disc\\Z.BIN", 107, 2), Directory(".\\disc\\LATE", 500, 1, 2),
        File(".\\disc\\W.BIN", 449849, 1)},
       {}},
      {"a piece that grew over the next",
       22,
       {Directory(".\\disc", 22, 1, 5), File(".\\disc\\GREW.BIN", 23, 4),
        File(".\\disc\\NEXT.BIN", 25, 2), File(".\\disc\\AFTER.BIN", 30, 1)},
       {2}},
      {"a file without a table entry that grew over the next",
       22,
       {Directory(".\\disc", 22, 1, 5), Placed(".\\disc\\BOOT.EXE", 23, 4),
        File(".\\disc\\NEXT.BIN", 25, 2), Placed(".\\disc\\CNF", 30, 1)},
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int64_t> bytes;
    // Directories and reserved pieces carry their size in the DIR count, so only FILE and LAY
    // lines need a length. Taking 100 bytes off leaves the last sector partly filled: 3 sectors
    // give 6044 bytes, which round up to 3 again.
    for (const ListPiece& piece : c.pieces)
      if (piece.kind == PieceKind::File || piece.kind == PieceKind::Placed)
        bytes[piece.path] = int64_t(piece.sectors) * 2048 - 100;
    const WrittenList list = WriteListLines(c.start, c.pieces);
    const std::map<std::string, int32_t> landed = Walked(Joined(list.lines), bytes);

    std::vector<size_t> moved;
    for (const MovedPiece& m : list.moved) moved.push_back(m.piece);
    // Compares indexes into the case's pieces, in order, so an unexpected move fails as well as a
    // missing one.
    EXPECT_EQ(moved, c.moved);
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const ListPiece& piece = c.pieces[i];
      SCOPED_TRACE(piece.path);
      // Must end the test on failure, since landed.at below throws for a path that was not placed.
      ASSERT_EQ(landed.count(piece.path), 1u);
      const auto m = std::find_if(list.moved.begin(), list.moved.end(),
                                  [&](const MovedPiece& p) { return p.piece == i; });
      // A moved piece must land on the sector reported for it, so the report is checked against
      // the walk too.
      EXPECT_EQ(landed.at(piece.path), m == list.moved.end() ? piece.sector : m->listed);
    }
  }
}

} // namespace
} // namespace vellisk::discrules
