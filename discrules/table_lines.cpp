/*
 * Reads and writes the TABLE and ENTRY lines of a file list, which describe the game's table and
 * single slots of it. Both readers take words already split, check each number against what its
 * field can hold, and return either a value or a problem that quotes the line. The writers produce
 * text in the number forms that ReadNumber accepts, so their lines can be read again.
 */
#include "discrules/table_lines.h"

#include <charconv>
#include <climits>

namespace vellisk::discrules {

namespace {

struct RuleName {
  CheckRule rule;
  std::string_view word;
};
constexpr RuleName kRuleNames[] = {{CheckRule::Xor, "XOR"}, {CheckRule::Zero, "ZERO"}};


std::string Quoted(std::string_view keyword, const std::vector<std::string>& arguments) {
  std::string line(keyword);
  for (const std::string& word : arguments) line += " " + word;
  return line;
}

// "TABLE 0x100 x: x is no count of entries"
std::string Problem(std::string_view keyword, const std::vector<std::string>& arguments,
                    const std::string& word, const char* what) {
  return Quoted(keyword, arguments) + ": " + word + " is no " + what;
}

} // namespace

// Takes decimal or 0x hexadecimal and demands that the whole word be used: "12a" stops at the
// letter and gives nothing. Signs, values past 64 bits and values above `most` give nothing
// either.
std::optional<uint64_t> ReadNumber(std::string_view word, uint64_t most) {
  int base = 10;
  // A bare "0x" is too short for the prefix and is read as decimal, where it fails at the x.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, failed] = std::from_chars(word.data(), end, value, base);
  if (word.empty() || failed != std::errc() || stop != end || value > most) return std::nullopt;
  return value;
}

// A profile row supplies only place and size here; its table is taken to follow the XOR rule.
TablePlace PlaceOfProfile(const ProfileRow& row) {
  return {row.TableOffset, row.EntryCount, CheckRule::Xor};
}

// The ZERO rule wins over the stream mark, so a stream gets 0 under it.
uint8_t CheckByteUnder(CheckRule rule, bool stream, uint8_t contentCheck) {
  if (rule == CheckRule::Zero) return 0;
  return stream ? kStreamCheckByte : contentCheck;
}

TableLineReading ReadTableLine(const std::vector<std::string>& arguments) {
  TableLineReading reading;
  if (arguments.size() < 2) {
    reading.problem = Quoted(kTableKeyword, arguments) +
                      ": TABLE needs the table's byte offset in the executable and its count of "
                      "entries";
    return reading;
  }
  const std::optional<uint64_t> offset = ReadNumber(arguments[0], INT32_MAX);
  if (!offset) {
    reading.problem = Problem(kTableKeyword, arguments, arguments[0], "byte offset of 31 bits");
    return reading;
  }
  // The table's last byte must lie at an offset of 31 bits too.
  const std::optional<uint64_t> entries =
      ReadNumber(arguments[1], (uint64_t(INT32_MAX) - *offset) / kEntrySize);
  // A count of 0 is refused along with one too large for the offset, so a place that is returned
  // has at least one entry.
  if (!entries || *entries == 0) {
    reading.problem = Problem(kTableKeyword, arguments, arguments[1],
                              "count of entries that a table at this offset can hold");
    return reading;
  }
  // XOR stands when the line names no rule.
  TablePlace place{int32_t(*offset), int32_t(*entries), CheckRule::Xor};
  if (arguments.size() > 2) {
    const RuleName* named = nullptr;
    for (const RuleName& rule : kRuleNames)
      if (arguments[2] == rule.word) named = &rule;
    if (!named) {
      reading.problem =
          Problem(kTableKeyword, arguments, arguments[2], "check-byte rule (XOR or ZERO)");
      return reading;
    }
    place.check = named->rule;
  }
  reading.place = place;
  return reading;
}

// All three numbers are read first, but only the leftmost bad one is reported.
EntryLineReading ReadEntryLine(const std::vector<std::string>& arguments) {
  EntryLineReading reading;
  if (arguments.size() < 3) {
    reading.problem = Quoted(kEntryKeyword, arguments) +
                      ": ENTRY needs the entry's length, sector and check byte";
    return reading;
  }
  const std::optional<uint64_t> length = ReadNumber(arguments[0], UINT32_MAX);
  // The mask of the sector field doubles as its largest value, so a sector that passes loses no
  // bits when stored.
  const std::optional<uint64_t> sector = ReadNumber(arguments[1], kEntrySectorMask);
  const std::optional<uint64_t> check = ReadNumber(arguments[2], UINT8_MAX);
  if (!length)
    reading.problem = Problem(kEntryKeyword, arguments, arguments[0], "length of 32 bits");
  else if (!sector)
    reading.problem = Problem(kEntryKeyword, arguments, arguments[1], "sector of 24 bits");
  else if (!check)
    reading.problem = Problem(kEntryKeyword, arguments, arguments[2], "check byte");
  else
    reading.entry = TableEntry{uint32_t(*length), uint32_t(*sector), uint8_t(*check)};
  // Set even when a number was bad, so callers must look at `entry` or `problem` to know whether
  // the line holds.
  if (arguments.size() > 3) reading.follows = arguments[3];
  return reading;
}

// Upper-case digits without leading zeros: 255 gives 0xFF and 0 gives 0x0. The conversion writes
// lower-case letters, which the loop raises.
std::string Hex(uint32_t value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), value, 16).ptr;
  std::string text = "0x";
  for (const char* c = digits; c != end; ++c) text += char(*c >= 'a' ? *c - 'a' + 'A' : *c);
  return text;
}

// The offset is written in hexadecimal and the count in decimal: offset 256 with 10 entries under
// XOR ends in "0x100 10 XOR". The rule is written out even when it is the default.
std::string TableLine(const TablePlace& place) {
  std::string_view rule;
  for (const RuleName& name : kRuleNames)
    if (name.rule == place.check) rule = name.word;
  return std::string(kTableKeyword) + " " + Hex(uint32_t(place.offset)) + " " +
         std::to_string(place.entries) + " " + std::string(rule);
}

// Without a followed path no trailing blank is written, so the line splits into just its keyword
// and three numbers.
std::string EntryLine(const TableEntry& entry, const std::string& follows) {
  return std::string(kEntryKeyword) + " " + std::to_string(entry.length) + " " +
         std::to_string(entry.sector) + " " + Hex(entry.check) +
         (follows.empty() ? std::string() : " " + follows);
}

} // namespace vellisk::discrules
