// The file list's lines that describe a game's table instead of placing sectors:
//
//   TABLE OFFSET COUNT [RULE]   after HOL: the table lies at byte OFFSET of the boot executable
//                               and holds COUNT entries of 8 bytes; RULE is how its entries carry
//                               the check byte (XOR, the profiles' rule and the default, or ZERO)
//   ENTRY LENGTH SECTOR CHECK   the next slot of the table holds these values as they stand: an
//                               entry that names no file of the disc keeps its slot and values
//   ENTRY LENGTH SECTOR CHECK PATH
//                               the same for a file that a "DIR n PATH" line of the list reserves
//                               (a stream whose table counts another length than its file holds):
//                               its sector is where that line places PATH, so the slot follows
//                               its file when an earlier file grows
//
// Numbers are decimal, or hexadecimal after "0x". A TABLE line stands in for a built-in profile
// where no profile knows the game; where one does, the profile's values stay and the line only
// confirms them. Neither line places a sector: the walk of list_placement.h passes over them.
// UpdateEXE reads them tolerantly (a line it cannot read is skipped with a message), buildcd
// strictly (refused with its line); ripcd writes them.
#pragma once
#include "discrules/game_tables.h"
#include "discrules/list_arithmetic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellisk::discrules {

inline constexpr std::string_view kTableKeyword = "TABLE";
inline constexpr std::string_view kEntryKeyword = "ENTRY";

// How a table's entries carry the check byte of their file.
enum class CheckRule {
  Xor,  // the exclusive-or of every 512th byte; 0xFF for a stream, 0 for an empty file
  Zero, // byte 7 is 0 in every entry: the game checks nothing
};

// Where a game keeps its table: a built-in profile's row, or a TABLE line.
struct TablePlace {
  int32_t offset = 0;  // byte offset in the boot executable
  int32_t entries = 0; // entries of 8 bytes
  CheckRule check = CheckRule::Xor;
  bool operator==(const TablePlace& o) const {
    return offset == o.offset && entries == o.entries && check == o.check;
  }
};

// A profile's table: every profile takes the check byte by the Xor rule.
TablePlace PlaceOfProfile(const ProfileRow& row);

// The check byte of a file's entry under `rule`: `stream` is the table writer's reading of its
// name, `contentCheck` what CheckByteOf gives for its bytes.
uint8_t CheckByteUnder(CheckRule rule, bool stream, uint8_t contentCheck);

// What a TABLE or ENTRY line holds, or, when it holds nothing of use, why: "TABLE 0x100 x: x is
// no count of entries". `arguments` are the words after the keyword.
struct TableLineReading {
  std::optional<TablePlace> place;
  std::string problem;
};
TableLineReading ReadTableLine(const std::vector<std::string>& arguments);

struct EntryLineReading {
  std::optional<TableEntry> entry;
  std::string follows; // the fourth word: the path whose DIR line gives the sector, or empty
  std::string problem;
};
EntryLineReading ReadEntryLine(const std::vector<std::string>& arguments);

// The lines as ripcd writes them: "TABLE 0x87654 983 XOR", "ENTRY 5000 23 0x5A".
std::string TableLine(const TablePlace& place);
std::string EntryLine(const TableEntry& entry, const std::string& follows = {});

// A whole word as a number from 0 to `most`: decimal digits, or hexadecimal ones after "0x".
std::optional<uint64_t> ReadNumber(std::string_view word, uint64_t most);

// "0x87654": offsets and check bytes read best in hexadecimal.
std::string Hex(uint32_t value);

} // namespace vellisk::discrules
