/*
 * Reads the description of a game table from a TABLEAT line, writes it back as text, and moves
 * values in and out of single entries laid out that way. ReadTableAtLine checks the whole layout
 * once: the fields lie inside the stride, do not overlap and include a start. EntriesIn,
 * PutFormEntry and GetFormEntry rely on that and check none of it again, so a form filled in by
 * hand must keep the same rules. The name tables serve both reading and writing, which keeps the
 * two directions in step.
 */
#include "discrules/table_forms.h"

#include "byteorder/little_endian.h"
#include "discrules/table_lines.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace vellisk::discrules {

namespace {

constexpr uint32_t kLeadInFrames = 150;
constexpr uint32_t kStreamSectorBytes = 2336;

struct StartName {
  StartForm form;
  std::string_view word;
  uint32_t width;
};
// Words are compared whole and in upper case, so BCD does not match BCD150. The width is what the
// overlap and stride checks use, and must agree with the bytes PutFormEntry writes.
constexpr StartName kStartNames[] = {
    {StartForm::Le32, "LE32", 4},  {StartForm::Le24, "LE24", 3}, {StartForm::Be32, "BE32", 4},
    {StartForm::Bcd, "BCD", 3},    {StartForm::Bcd150, "BCD150", 3},
    {StartForm::Msf, "MSF", 3},    {StartForm::Msf150, "MSF150", 3},
};
struct LengthName {
  LengthForm form;
  std::string_view word;
};
constexpr LengthName kLengthNames[] = {{LengthForm::Bytes, "BYTES"},
                                       {LengthForm::Sectors, "SECTORS"},
                                       {LengthForm::StreamSectors, "STREAM"}};
struct CheckName {
  CheckForm form;
  std::string_view word;
};
constexpr CheckName kCheckNames[] = {{CheckForm::Xor, "XOR"}, {CheckForm::Zero, "ZERO"}};

// The bound of INT32_MAX makes the narrowing to 32 bits lossless.
std::optional<uint32_t> Number(std::string_view word) {
  const std::optional<uint64_t> value = ReadNumber(word, INT32_MAX);
  return value ? std::optional<uint32_t>(uint32_t(*value)) : std::nullopt;
}

std::optional<std::vector<uint8_t>> HexBytes(std::string_view digits) {
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < digits.size(); i += 2) {
    unsigned value = 0;
    const auto [stop, failed] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
    // The stop position matters as well as the error: "4G" parses as 4 without an error but stops
    // after one digit.
    if (failed != std::errc() || stop != digits.data() + i + 2) return std::nullopt;
    bytes.push_back(uint8_t(value));
  }
  return bytes;
}

std::string Quoted(const std::vector<std::string>& arguments) {
  std::string line(kTableAtKeyword);
  for (const std::string& word : arguments) line += " " + word;
  return line;
}

// Each decimal digit takes four bits: 59 becomes 0x59. The value must be below 100 to fit the two
// digits.
uint8_t Bcd(uint32_t value) { return uint8_t((value / 10) << 4 | value % 10); }
uint32_t FromBcd(uint8_t value) { return (value >> 4) * 10u + (value & 0x0F); }

bool WithLeadIn(StartForm form) { return form == StartForm::Bcd150 || form == StartForm::Msf150; }
bool IsBcd(StartForm form) { return form == StartForm::Bcd || form == StartForm::Bcd150; }

} // namespace

TableFormReading ReadTableAtLine(const std::vector<std::string>& arguments) {
  TableFormReading reading;
  // Leaves `form` empty, so a caller can tell failure by the missing form; the problem quotes the
  // whole line before the reason.
  const auto fail = [&](const std::string& why) {
    reading.problem = Quoted(arguments) + ": " + why;
    return reading;
  };
  // Five words guarantee that the fixed positions 0 to 3 and at least one field exist before they
  // are indexed.
  if (arguments.size() < 5)
    return fail("TABLEAT needs the file, the offset, the count of entries (or END=HEX), the "
                "stride and at least the start field");
  TableForm form;
  form.file = arguments[0];
  const std::optional<uint32_t> offset = Number(arguments[1]);
  if (!offset) return fail(arguments[1] + " is no byte offset of 31 bits");
  form.offset = *offset;
  // With a marker the count stays 0; EntriesIn decides between the two by whether the marker is
  // empty.
  if (arguments[2].rfind("END=", 0) == 0) {
    const std::optional<std::vector<uint8_t>> marker = HexBytes(arguments[2].substr(4));
    if (!marker) return fail(arguments[2] + " is no end marker (END= and pairs of hex digits)");
    form.endMarker = *marker;
  } else {
    const std::optional<uint32_t> count = Number(arguments[2]);
    if (!count || *count == 0) return fail(arguments[2] + " is no count of entries");
    form.count = *count;
  }
  const std::optional<uint32_t> stride = Number(arguments[3]);
  // EntriesIn steps by the stride, so 0 would keep it on the same entry. The upper bound also
  // limits the size of the `used` flags.
  if (!stride || *stride == 0 || *stride > 0x10000) return fail(arguments[3] + " is no stride");
  form.stride = *stride;
  // EntriesIn only makes sure that one stride of bytes is left in the file before it compares the
  // marker, so a longer marker could read past the end.
  if (!form.endMarker.empty() && form.endMarker.size() > form.stride)
    return fail(arguments[2] + " is longer than an entry of " + arguments[3] + " bytes");

  bool haveStart = false, haveLength = false, haveCheck = false;
  // One flag for each byte of an entry, set by the field that claims it.
  std::vector<bool> used(form.stride, false);
  for (size_t i = 4; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    const size_t at = word.find('@');
    const std::optional<uint32_t> place =
        at == std::string::npos ? std::nullopt : Number(std::string_view(word).substr(at + 1));
    if (!place) return fail(word + " is no field (FORM@BYTE)");
    const std::string_view name = std::string_view(word).substr(0, at);
    uint32_t width = 0;
    bool known = false;
    for (const StartName& start : kStartNames)
      if (name == start.word) {
        if (haveStart) return fail(word + ": a second start field");
        haveStart = known = true;
        form.start = start.form;
        form.startAt = *place;
        width = start.width;
      }
    for (const LengthName& length : kLengthNames)
      if (name == length.word) {
        if (haveLength) return fail(word + ": a second length field");
        haveLength = known = true;
        form.length = length.form;
        form.lengthAt = *place;
        width = 4;
      }
    for (const CheckName& check : kCheckNames)
      if (name == check.word) {
        if (haveCheck) return fail(word + ": a second check byte");
        haveCheck = known = true;
        form.check = check.form;
        form.checkAt = *place;
        width = 1;
      }
    if (!known) return fail(word + " is no field (FORM@BYTE)");
    // Has to precede the loop below, which indexes `used` by these bytes. LE32@6 in a stride of 8
    // would end at 10 and is refused.
    if (uint64_t(*place) + width > form.stride)
      return fail(word + " ends past the entry's " + arguments[3] + " bytes");
    // BYTES@0 LE24@4 XOR@7 claims bytes 0 to 3, 4 to 6 and 7 and fills a stride of 8; LE32@4 in
    // place of LE24@4 would meet XOR at byte 7.
    for (uint32_t b = *place; b < *place + width; ++b) {
      if (used[b]) return fail(word + " overlaps another field");
      used[b] = true;
    }
  }
  if (!haveStart) return fail("no start field (LE32, LE24, BE32, BCD, BCD150, MSF or MSF150)");
  reading.form = form;
  return reading;
}

uint32_t StartWidth(StartForm form) {
  for (const StartName& start : kStartNames)
    if (start.form == form) return start.width;
  return 0;
}

// The fields come out as start, length, check, whatever order they were read in. A form of None
// matches no row and so adds nothing.
std::string FieldsOf(const TableForm& form) {
  std::string fields;
  for (const StartName& start : kStartNames)
    if (start.form == form.start)
      fields = std::string(start.word) + "@" + std::to_string(form.startAt);
  for (const LengthName& length : kLengthNames)
    if (length.form == form.length)
      fields += " " + std::string(length.word) + "@" + std::to_string(form.lengthAt);
  for (const CheckName& check : kCheckNames)
    if (check.form == form.check)
      fields += " " + std::string(check.word) + "@" + std::to_string(form.checkAt);
  return fields;
}

// Numbers are written in decimal even if the line read had them in hexadecimal. A non-empty marker
// takes the place of the count.
std::string TableAtLine(const TableForm& form) {
  std::string count = std::to_string(form.count);
  if (!form.endMarker.empty()) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    count = "END=";
    for (const uint8_t byte : form.endMarker) count += {kDigits[byte >> 4], kDigits[byte & 15]};
  }
  return std::string(kTableAtKeyword) + " " + form.file + " " + std::to_string(form.offset) + " " +
         count + " " + std::to_string(form.stride) + " " + FieldsOf(form);
}

uint32_t EntriesIn(const TableForm& form, const std::vector<uint8_t>& bytes) {
  uint32_t entries = 0;
  // The position is 64 bits wide, so adding the stride cannot wrap. With offset 16, stride 12 and
  // a file of 100 bytes, the entry at 88 ends exactly at 100 and counts, which makes 7; an offset
  // past the end gives 0.
  for (uint64_t at = form.offset; at + form.stride <= bytes.size(); at += form.stride) {
    // Tested before the entry is counted, so the entry that holds the marker is left out.
    if (form.endMarker.empty() ? entries == form.count
                               : std::equal(form.endMarker.begin(), form.endMarker.end(),
                                            bytes.begin() + ptrdiff_t(at)))
      break;
    ++entries;
  }
  return entries;
}

// `entry` must point at a full stride of writable bytes. Only the bytes of the form's fields are
// written.
void PutFormEntry(const TableForm& form, uint8_t* entry, const FormValues& values) {
  uint8_t* start = entry + form.startAt;
  switch (form.start) {
  case StartForm::Le32: byteorder::PutLittle32(start, values.sector); break;
  case StartForm::Le24:
    // Lowest byte first; sector bits above the 24th are dropped.
    for (int i = 0; i < 3; ++i) start[i] = uint8_t(values.sector >> (8 * i));
    break;
  case StartForm::Be32:
    for (int i = 0; i < 4; ++i) start[i] = uint8_t(values.sector >> (24 - 8 * i));
    break;
  default: {
    const uint32_t frames = values.sector + (WithLeadIn(form.start) ? kLeadInFrames : 0);
    // There are 75 frames to a second and 4500 to a minute. Sector 16 with the lead-in is frame
    // 166: minute 0, second 2, frame 16, stored as 00 02 16 in BCD.
    const uint32_t parts[3] = {frames / 4500, frames / 75 % 60, frames % 75};
    for (int i = 0; i < 3; ++i)
      start[i] = IsBcd(form.start) ? Bcd(parts[i] % 100) : uint8_t(parts[i]);
  }
  }
  uint32_t length = values.length;
  // Rounds up in 64 bits, since a length near the 32-bit maximum would wrap when 2047 is added.
  // 2049 bytes give 2 sectors.
  if (form.length == LengthForm::Sectors) length = uint32_t((uint64_t(length) + 2047) / 2048);
  if (form.length == LengthForm::StreamSectors)
    length = uint32_t((uint64_t(length) + kStreamSectorBytes - 1) / kStreamSectorBytes);
  if (form.length != LengthForm::None) byteorder::PutLittle32(entry + form.lengthAt, length);
  // An empty file gets 0 even when it is a stream, so the length is tested first. It is the length
  // in bytes, not the converted one.
  if (form.check == CheckForm::Xor)
    entry[form.checkAt] = values.length == 0 ? 0 : values.stream ? kStreamCheckByte
                                                                 : values.contentCheck;
  if (form.check == CheckForm::Zero) entry[form.checkAt] = 0;
}

// Reverses the sector conversion of PutFormEntry, but leaves the length in sectors or bytes as
// stored, since rounding up has lost the exact size. Fields the form lacks read as 0.
FormReading GetFormEntry(const TableForm& form, const uint8_t* entry) {
  FormReading reading;
  const uint8_t* start = entry + form.startAt;
  switch (form.start) {
  case StartForm::Le32: reading.sector = byteorder::GetLittle32(start); break;
  case StartForm::Le24: reading.sector = start[0] | start[1] << 8 | uint32_t(start[2]) << 16; break;
  case StartForm::Be32:
    // The first byte is widened to unsigned before the shift, because a value of 0x80 or more
    // would otherwise reach the sign bit of an int.
    reading.sector = uint32_t(start[0]) << 24 | start[1] << 16 | start[2] << 8 | start[3];
    break;
  default: {
    uint32_t parts[3];
    for (int i = 0; i < 3; ++i) parts[i] = IsBcd(form.start) ? FromBcd(start[i]) : start[i];
    reading.sector = parts[0] * 4500 + parts[1] * 75 + parts[2] -
                     (WithLeadIn(form.start) ? kLeadInFrames : 0);
  }
  }
  if (form.length != LengthForm::None) reading.length = byteorder::GetLittle32(entry + form.lengthAt);
  if (form.check != CheckForm::None) reading.check = entry[form.checkAt];
  return reading;
}

} // namespace vellisk::discrules
