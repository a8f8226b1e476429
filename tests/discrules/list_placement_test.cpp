// The one walk of a file list under both readings: the program's tolerant one, which its table
// follows, and buildcd's strict one, which lays out the image. Where they agree the table names
// the image's sectors; each case where they part is here with what each does.
#include "discrules/list_placement.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vellisk::discrules {
namespace {

// What Vellisk's disc.ctl gives: four path tables from sector 18, the first directory at 22.
constexpr ListBounds kBounds{22, 449850};

// Each line's placement as "first+sectors", skips and the refusal with their messages, and the
// start and running sectors at the end. A FILE or LAY line's argument is its file's length in
// bytes.
std::string Trace(const PlacementPolicy& policy, const std::string& list, ListWalk walk,
                  const ListBounds& bounds = kBounds) {
  std::string trace;
  for (const ListLine& line : SplitListText(list)) {
    const bool file = line.keyword == "FILE" || line.keyword == kLayKeyword;
    const int64_t bytes = file ? std::stoll(line.argument) : 0;
    const LinePlacement placed =
        PlaceLine(walk, policy, bounds, line.keyword, line.argument, bytes);
    if (placed.response == Response::Refuse)
      return trace + "refused " + std::to_string(line.line) + ": " + placed.message;
    if (placed.response == Response::Skip) trace += "skipped: " + placed.message + "; ";
    if (placed.placed == Placed::Sectors)
      trace += std::to_string(placed.first) + "+" + std::to_string(placed.sectors) + " ";
  }
  return trace + "end " + std::to_string(walk.startSector) + "/" +
         std::to_string(walk.runningSector);
}

struct Case {
  const char* name;
  std::string list;
  ListWalk from; // what BASE or an earlier list left
  std::string tolerant;
  std::string strict; // empty: as the tolerant reading
};

const Case kCases[] = {
    {"the worked example: DIR 40 takes 2 sectors, an empty file none",
     "SADR 23\rDIR 40\rFILE 10000\rFILE 4096000\rFILE 0\r",
     {},
     "23+2 25+5 30+2000 2030+0 end 23/2030",
     ""},
    {"DIR 0 adds nothing, 1 to 32 one sector, 33 two",
     "SADR 22\rDIR 0\rDIR 1\rDIR 32\rDIR 33\r",
     {},
     "22+0 22+1 23+1 24+2 end 22/26",
     ""},
    {"a LAY line takes its file's sectors as a FILE line does",
     "SADR 22\rLAY 4097\rFILE 1\rLAY 0\rFILE 2048\r",
     {},
     "22+3 25+1 26+0 26+1 end 22/27",
     ""},
    {"a length fills whole sectors",
     "SADR 22\rFILE 1\rFILE 2048\rFILE 2049\rFILE 2147483647\r",
     {},
     "22+1 23+1 24+2 26+1048576 end 22/1048602",
     "22+1 23+1 24+2 refused 5: the list reaches sector 1048602, more than a disc can address"},
    {"other keywords place nothing",
     "HOL SLUS00747\rAREA 00:02:00\rSADR 22\rEXE A\rCNF\rZNULL\r",
     {},
     "end 22/22",
     ""},
    {"a SADR in the path tables",
     "SADR 20\rFILE 1\r",
     {},
     "20+1 end 20/21",
     "refused 1: SADR 20 lies in the path tables, which end before sector 22: the list's "
     "directories and files would overwrite them"},
    {"a negative SADR",
     "SADR -5\rFILE 2048\r",
     {},
     "-5+1 end -5/-4",
     "refused 1: SADR -5 lies in the path tables, which end before sector 22: the list's "
     "directories and files would overwrite them"},
    {"a negative DIR moves the running sector back",
     "SADR 30\rDIR -100\rFILE 1\r",
     {},
     "30+-2 28+1 end 30/29",
     "refused 2: DIR -100 reserves a negative count of entries, which would move the list back "
     "onto what it placed"},
    {"a small negative DIR moves nothing, and is refused all the same",
     "SADR 30\rDIR -1\r",
     {},
     "30+0 end 30/30",
     "refused 2: DIR -1 reserves a negative count of entries, which would move the list back "
     "onto what it placed"},
    {"SADR without a number before any start",
     "SADR abc\rFILE 1\r",
     {100, 150, false},
     "100+1 end 100/101",
     "refused 1: SADR needs the number of the sector where the list begins"},
    {"SADR without a number goes back to the start",
     "SADR 40\rDIR 64\rSADR\rFILE 1\r",
     {},
     "40+2 40+1 end 40/41",
     ""},
    {"DIR before SADR",
     "DIR 40\rFILE 1\rSADR 24\r",
     {0, 23, false},
     "23+2 25+1 end 24/24",
     "refused 1: DIR before SADR: the list says first where it begins"},
    {"FILE before SADR",
     "FILE 1\r",
     {0, 23, false},
     "23+1 end 0/24",
     "refused 1: FILE before SADR: the list says first where it begins"},
    {"a SADR beyond 32 bits",
     "SADR 30\rSADR 99999999999\rFILE 1\r",
     {},
     "skipped: SADR 99999999999 is no sector number of 32 bits: the start sector stays 30; 30+1 "
     "end 30/31",
     "refused 2: SADR 99999999999 is no sector a disc can address"},
    {"a DIR beyond 32 bits",
     "SADR 30\rDIR 4294967296\rDIR -4294967296\rFILE 1\r",
     {},
     "skipped: DIR 4294967296 is no count of 32 bits: nothing is reserved; skipped: DIR "
     "-4294967296 is no count of 32 bits: nothing is reserved; 30+1 end 30/31",
     "refused 2: DIR 4294967296 reserves more sectors than a disc can address"},
    {"past the last sector of a disc",
     "SADR 449000\rDIR 27200\rDIR 32\r",
     {},
     "449000+850 449850+1 end 449000/449851",
     "449000+850 refused 3: the list reaches sector 449851, more than a disc can address"},
    {"a SADR past the disc",
     "SADR 500000\r",
     {},
     "end 500000/500000",
     "refused 1: the list reaches sector 500000, more than a disc can address"},
    {"the running sector wraps at 32 bits",
     "SADR 2147483647\rFILE 2048\r",
     {},
     "2147483647+1 end 2147483647/-2147483648",
     "refused 1: the list reaches sector 2147483647, more than a disc can address"},
};

TEST(ListPlacement, BothReadingsOfEachList) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Trace(kTolerantPolicy, c.list, c.from), c.tolerant);
    EXPECT_EQ(Trace(kStrictPolicy, c.list, c.from), c.strict.empty() ? c.tolerant : c.strict);
  }
}

// The tolerant walk is the program's: it knows no path tables and no end of a disc, whatever the
// caller gives as bounds.
TEST(ListPlacement, TheTolerantReadingIgnoresTheBounds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Trace(kTolerantPolicy, c.list, c.from, ListBounds{}), c.tolerant);
  }
}

// What buildcd places, the program places on the same sector: up to the line that the strict
// reading refuses, both readings walk any list alike.
TEST(ListPlacement, UpToARefusalBothReadingsPlaceEveryLineAlike) {
  const char* const vocabulary[] = {
      "SADR 22", "SADR 30", "SADR 0", "SADR 449000", "SADR abc",     "SADR 99999999999",
      "DIR 0",   "DIR 1",   "DIR 33", "DIR 27200",   "DIR -1",       "DIR -100",
      "DIR x",   "FILE 0",  "FILE 1", "FILE 2049",   "FILE 5000000", "HOL SLUS00747",
  };
  std::mt19937 random(22);
  for (int round = 0; round < 3000; ++round) {
    std::string list;
    const int lines = 1 + int(random() % 10);
    for (int i = 0; i < lines; ++i)
      list += std::string(vocabulary[random() % std::size(vocabulary)]) + "\r";
    const ListWalk from{int32_t(random() % 40), int32_t(random() % 40), false};
    SCOPED_TRACE(list);
    const std::string strict = Trace(kStrictPolicy, list, from);
    const std::string tolerant = Trace(kTolerantPolicy, list, from);
    const size_t refused = strict.find("refused");
    if (refused == std::string::npos)
      EXPECT_EQ(tolerant, strict);
    else
      EXPECT_EQ(tolerant.substr(0, refused), strict.substr(0, refused));
  }
}

TEST(ListPlacement, ARefusedLineLeavesTheWalkAsItWas) {
  const char* const refused[][2] = {{"SADR", "20"},      {"SADR", "99999999999"},
                                    {"DIR", "-3"},       {"DIR", "4294967296"},
                                    {"DIR", "14400000"}, {"SADR", "500000"}};
  for (const auto& line : refused) {
    SCOPED_TRACE(std::string(line[0]) + " " + line[1]);
    ListWalk walk{30, 35, true};
    const LinePlacement placed = PlaceLine(walk, kStrictPolicy, kBounds, line[0], line[1]);
    EXPECT_EQ(placed.response, Response::Refuse);
    EXPECT_EQ(walk.startSector, 30);
    EXPECT_EQ(walk.runningSector, 35);
    EXPECT_TRUE(walk.started);
  }
}

} // namespace
} // namespace vellisk::discrules
