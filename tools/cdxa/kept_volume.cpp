/*
 * Turns a KeptVolume into lines of a keyword and its words, and parses such lines back into one.
 * Writing starts with the volume descriptor: fields that a named line can express come first, then
 * the remaining bytes as runs of hex, then the lines for records and sectors. Reading splits each
 * line into words and dispatches on the first; a line it cannot accept throws KeepError with the
 * file name and line number. Both directions use the same tables of keywords and descriptor
 * offsets, so a change to a table changes what is written and what is understood together. Layout
 * bytes stay out of the text: the writer skips them and the reader refuses them.
 */
#include "tools/cdxa/kept_volume.h"

#include "tools/system/tool_system.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace vellisk::cdxa {

namespace {

// A stretch of the volume descriptor, as an offset and size in bytes, and the keyword of the line
// that carries it.
struct Field {
  const char* keyword;
  size_t offset;
  size_t size;
};

// The offsets must agree with PrimaryVolumeDescriptor. The root record ends at 156 + 34 = 190,
// where the volume set identifier begins, and the last text field ends at 776 + 37 = 813, where
// the first date begins.
constexpr Field kTextFields[] = {
    {"SYSTEM", 8, 32},       {"VOLUME", 40, 32},     {"VOLUMESET", 190, 128},
    {"PUBLISHER", 318, 128}, {"PREPARER", 446, 128}, {"APPLICATION", 574, 128},
    {"COPYRIGHT", 702, 37},  {"ABSTRACT", 739, 37},  {"BIBLIOGRAPHIC", 776, 37},
};
constexpr Field kNumberFields[] = {{"SETSIZE", 120, 4}, {"SEQUENCE", 124, 4}};
constexpr Field kDateFields[] = {
    {"CREATED", 813, 17}, {"MODIFIED", 830, 17}, {"EXPIRES", 847, 17}, {"EFFECTIVE", 864, 17}};
// These have no keyword because no line may carry them; only IsLayoutByte reads this table. The 24
// bytes from 132 are the path tables' size (8) and their four places (16). The 16 bytes from 158
// are the root record's extent and length, which follow its first two bytes at 156.
constexpr Field kLayoutFields[] = {{"", 80, 8}, {"", 132, 24}, {"", 158, 16}};
constexpr const char* kTableWords = "PATHTABLES";

// True when a text can stand between double quotes on one line. A quote is refused because WordsOf
// knows no escape for it, and control bytes because a CR or LF would end the line. An empty text
// passes.
bool Printable(const uint8_t* at, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (at[i] < 0x20 || at[i] > 0x7E || at[i] == '"') return false;
  return true;
}

using toolsystem::HexOf;

std::string Number(uint64_t value) { return std::to_string(value); }

// Pads with zeros to at least `digits` places, so flags of 2 become 0x02. The 0x prefix is what
// makes ReadNumber take the word as hexadecimal.
std::string HexNumber(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%0*x", digits, value);
  return text;
}

// The offset is a signed byte and is printed with its sign, which also separates it from the
// seconds: 98, 1, 23, 12, 0, 0, 36 gives 1998-01-23T12:00:00+36. The numbers are printed as they
// stand, even if they form no calendar date, and DateAt accepts them back.
std::string DateOf(const RecordingTime& time) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d%+d", 1900 + time.year,
                time.month, time.day, time.hour, time.minute, time.second,
                int(int8_t(time.offset)));
  return text;
}

// The descriptor's lines: the named fields that hold what their line can say, then every other
// byte that is not zero and not the layout's.
void DescriptorLines(const KeptVolume& kept, std::string& text) {
  const uint8_t* pvd = kept.descriptor.data();
  // Marks the bytes that a named line has already expressed. A field that is skipped below stays
  // unmarked, so its bytes come out in DESCRIPTOR lines instead and nothing of it is lost.
  std::array<bool, kLogicalBlockSize> said{};
  const auto mark = [&](const Field& field) {
    for (size_t i = 0; i < field.size; ++i) said[field.offset + i] = true;
  };
  for (const Field& field : kTextFields) {
    // Padding spaces are dropped here and put back by PutPadded on reading. A field of spaces
    // alone becomes an empty quoted text, which still records that it was blank.
    size_t length = field.size;
    while (length > 0 && pvd[field.offset + length - 1] == ' ') --length;
    // A field padded with zeros, for instance, fails here, since only trailing spaces were cut.
    if (!Printable(pvd + field.offset, length)) continue;
    text += std::string(field.keyword) + " \"" +
            std::string(reinterpret_cast<const char*>(pvd + field.offset), length) + "\"\r\n";
    mark(field);
  }
  for (const Field& field : kNumberFields) {
    const uint8_t* at = pvd + field.offset;
    // The number is stored little-endian, then big-endian, so 1 is 01 00 00 01 and the outer and
    // inner bytes must match in pairs. If the halves disagree, one number could not restore both,
    // and the bytes go out as hex.
    if (at[0] != at[3] || at[1] != at[2]) continue;
    text += std::string(field.keyword) + " " + Number(at[0] | at[1] << 8) + "\r\n";
    mark(field);
  }
  for (const Field& field : kDateFields) {
    const uint8_t* at = pvd + field.offset;
    bool digits = true;
    // Only the 16 digits are tested. The 17th byte is the offset from UTC, for which any value can
    // be written as a signed number.
    for (size_t i = 0; i < 16; ++i) digits = digits && at[i] >= '0' && at[i] <= '9';
    if (!digits) continue;
    text += std::string(field.keyword) + " " + std::string(reinterpret_cast<const char*>(at), 16) +
            " " + std::to_string(int(int8_t(at[16]))) + "\r\n";
    mark(field);
  }
  // A zero byte is said where buildcd writes a field of its own: it would stand otherwise.
  const auto toSay = [&](size_t at) {
    // Below byte 883 and in the eight bytes from 0x400 a zero counts as something to say;
    // elsewhere only a nonzero byte does.
    return !said[at] && !IsLayoutByte(at) &&
           (pvd[at] != 0 || at < kApplicationUseOffset ||
            (at >= kXaSignatureOffset && at < kXaSignatureOffset + 8));
  };
  for (size_t at = 0; at < kLogicalBlockSize;) {
    if (!toSay(at)) {
      ++at;
      continue;
    }
    // A run of bytes to say, with short stretches of zeros inside it.
    size_t end = at;
    // Up to seven quiet zeros are bridged, and the eighth ends the run. With nonzero bytes at 1100
    // and 1108 the seven zeros between them are included and one line covers both; with 1100 and
    // 1109 there are two lines. A said or layout byte stops the run at once, since the reader
    // would refuse a line that crosses the layout. The loop after this one trims the trailing
    // zeros and cannot pass `at`, which is itself a byte to say.
    for (size_t quiet = 0; end < kLogicalBlockSize && !said[end] && !IsLayoutByte(end) && quiet < 8;
         ++end)
      quiet = toSay(end) ? 0 : quiet + 1;
    while (!toSay(end - 1)) --end;
    text += "DESCRIPTOR " + Number(at) + " " + HexOf(pvd + at, end - at) + "\r\n";
    at = end;
  }
}

// The words of a line: blanks separate them, a text in double quotes is one word.
std::vector<std::string> WordsOf(const std::string& line, bool& open) {
  std::vector<std::string> words;
  // Set when a quote has no partner on its line. The words gathered so far are then returned, but
  // Run fails the line before using them.
  open = false;
  for (size_t at = 0; at < line.size();) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    // Outside quotes a semicolon starts a comment that runs to the end of the line, even directly
    // after a word.
    if (line[at] == ';') break;
    if (line[at] == '"') {
      const size_t close = line.find('"', at + 1);
      if (close == std::string::npos) {
        open = true;
        return words;
      }
      // The quotes are dropped and an empty pair still yields an empty word, so a blank text field
      // keeps its word count.
      words.push_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
      continue;
    }
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ';') ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Reads decimal, or hexadecimal after a lowercase 0x, and gives nothing for a sign, a stray
// character or a value above `largest`.
std::optional<uint64_t> ReadNumber(const std::string& word, uint64_t largest) {
  // Ten characters hold both 4294967295 and 0xffffffff, the largest 32-bit values, and are too few
  // to overflow the 64-bit sum.
  if (word.empty() || word.size() > 10) return std::nullopt;
  uint64_t value = 0;
  // A bare 0x is too short for this branch and fails in the decimal one, at the x.
  if (word.size() > 2 && word[0] == '0' && word[1] == 'x') {
    for (size_t i = 2; i < word.size(); ++i) {
      const char c = word[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + uint64_t(digit);
    }
  } else {
    for (char c : word) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + uint64_t(c - '0');
    }
  }
  if (value > largest) return std::nullopt;
  return value;
}

// Parses one text. The object holds only what error messages need, the file name and the current
// line; the results go into the KeptVolume that Run passes along.
class Reader {
public:
  Reader(const std::string& fileName) : fileName_(fileName) {}

  [[noreturn]] void Fail(const std::string& message) const {
    throw KeepError(fileName_ + ":" + std::to_string(line_) + ": " + message);
  }

  // Indexes `words` without a check, so Count must have accepted the line first.
  uint64_t NumberAt(const std::vector<std::string>& words, size_t i, uint64_t largest) const {
    const auto value = ReadNumber(words[i], largest);
    if (!value) Fail(words[0] + ": \"" + words[i] + "\" is no number up to " + Number(largest));
    return *value;
  }

  // `count` leaves out the keyword, which is words[0].
  void Count(const std::vector<std::string>& words, size_t count) const {
    if (words.size() != count + 1)
      Fail(words[0] + " takes " + Number(count) + (count == 1 ? " word" : " words"));
  }

  static const Field* Find(const Field* begin, const Field* end, const std::string& word) {
    for (const Field* field = begin; field != end; ++field)
      if (word == field->keyword) return field;
    return nullptr;
  }

  // The limits are those of the record's bytes, not of a calendar, so a month of 0 or a day of 200
  // survives the round trip. The year runs from 1900 to 2155 because the byte counts from 1900.
  RecordingTime DateAt(const std::string& word) const {
    int year, month, day, hour, minute, second, offset;
    char tail;
    // Exactly seven conversions are wanted: fewer means a missing part, and eight means that
    // `tail` caught a character after the offset.
    if (std::sscanf(word.c_str(), "%d-%d-%dT%d:%d:%d%d%c", &year, &month, &day, &hour, &minute,
                    &second, &offset, &tail) != 7 ||
        year < 1900 || year > 2155 || month < 0 || month > 255 || day < 0 || day > 255 ||
        hour < 0 || hour > 255 || minute < 0 || minute > 255 || second < 0 || second > 255 ||
        offset < -128 || offset > 127)
      Fail("RECORD: \"" + word + "\" is no date such as 1998-01-23T12:00:00+0");
    return {uint8_t(year - 1900), uint8_t(month),  uint8_t(day),           uint8_t(hour),
            uint8_t(minute),      uint8_t(second), uint8_t(int8_t(offset))};
  }

  // Carries out one line whose words are already split. Every branch calls Count before it reads
  // its words. A descriptor line that comes again overwrites the earlier one, while the lines
  // keyed by a path refuse a second entry for the same path.
  void Line(const std::vector<std::string>& words, KeptVolume& kept) {
    const std::string& keyword = words[0];
    uint8_t* pvd = kept.descriptor.data();
    if (keyword == "TRACK") {
      Count(words, 2);
      kept.trackSectors = uint32_t(NumberAt(words, 1, kMaxSectors));
      kept.partsEnd = uint32_t(NumberAt(words, 2, kMaxSectors));
    } else if (keyword == "SPACE") {
      Count(words, 1);
      kept.space = uint32_t(NumberAt(words, 1, UINT32_MAX));
    } else if (const Field* field = Find(std::begin(kTextFields), std::end(kTextFields), keyword)) {
      Count(words, 1);
      if (words[1].size() > field->size)
        Fail(keyword + " holds " + Number(words[1].size()) + " characters; " + Number(field->size) +
             " fit");
      PutPadded(reinterpret_cast<char*>(pvd + field->offset), field->size, words[1]);
      Kept(kept, field->offset, field->size);
    } else if (const Field* number =
                   Find(std::begin(kNumberFields), std::end(kNumberFields), keyword)) {
      Count(words, 1);
      const uint16_t value = uint16_t(NumberAt(words, 1, 0xFFFF));
      // BothEndian16 consists of byte arrays, so it can be laid over the descriptor at any offset.
      PutBoth16(*reinterpret_cast<BothEndian16*>(pvd + number->offset), value);
      Kept(kept, number->offset, number->size);
    } else if (const Field* date = Find(std::begin(kDateFields), std::end(kDateFields), keyword)) {
      Count(words, 2);
      const std::string& digits = words[1];
      if (digits.size() != 16 || digits.find_first_not_of("0123456789") != std::string::npos)
        Fail(keyword + ": \"" + digits + "\" is not 16 digits");
      int offset = 0;
      if (std::sscanf(words[2].c_str(), "%d", &offset) != 1 || offset < -128 || offset > 127)
        Fail(keyword + ": \"" + words[2] + "\" is no offset of quarter hours");
      std::memcpy(pvd + date->offset, digits.data(), 16);
      pvd[date->offset + 16] = uint8_t(int8_t(offset));
      Kept(kept, date->offset, date->size);
    } else if (keyword == "DESCRIPTOR") {
      Count(words, 2);
      const size_t at = size_t(NumberAt(words, 1, kLogicalBlockSize - 1));
      const std::string& hex = words[2];
      if (hex.size() % 2 != 0)
        Fail("DESCRIPTOR: \"" + hex + "\" holds " + Number(hex.size()) +
             " hex digits, an odd count: each byte is two");
      const size_t bad = hex.find_first_not_of("0123456789abcdefABCDEF");
      if (bad != std::string::npos)
        Fail("DESCRIPTOR: \"" + hex + "\" holds \"" + hex.substr(bad, 1) + "\" at digit " +
             Number(bad + 1) + ", which is no hex digit");
      if (at + hex.size() / 2 > kLogicalBlockSize)
        Fail("DESCRIPTOR: its " + Number(hex.size() / 2) + " bytes from byte " + Number(at) +
             " run past the end of sector 16's " + Number(kLogicalBlockSize));
      for (size_t i = 0; i < hex.size() / 2; ++i) {
        // The writer leaves these bytes out of its runs, so this is met only in a text that was
        // changed or written by other means.
        if (IsLayoutByte(at + i))
          Fail("DESCRIPTOR: byte " + Number(at + i) +
               " is the layout's (the volume space size, the path tables' size and places, the "
               "root's extent and length), which the build writes: it cannot be kept");
        // The digits were all checked above, so ReadNumber has a value for each pair.
        pvd[at + i] = uint8_t(*ReadNumber("0x" + hex.substr(2 * i, 2), 0xFF));
      }
      Kept(kept, at, hex.size() / 2);
    } else if (keyword == kTableWords) {
      Count(words, 4);
      for (size_t i = 0; i < 4; ++i)
        kept.pathTables[i] = uint32_t(NumberAt(words, i + 1, kMaxSectors));
    } else if (keyword == "RECORD") {
      Count(words, 8);
      KeptRecord record;
      record.recorded = DateAt(words[1]);
      record.flags = uint8_t(NumberAt(words, 2, 0xFF));
      // A dash means that the record had no XA field, which differs from a field whose attributes
      // are 0.
      record.hasXa = words[3] != "-";
      if (record.hasXa) record.xaAttributes = uint16_t(NumberAt(words, 3, 0xFFFF));
      record.xaFileNumber = uint8_t(NumberAt(words, 4, 0xFF));
      record.version = uint32_t(NumberAt(words, 5, 32767));
      const std::string& form = words[6];
      if (form == "data")
        record.form = KeptRecord::Form::Data;
      else if (form == "stream")
        record.form = KeptRecord::Form::Stream;
      else if (form != "-")
        Fail("RECORD: \"" + form + "\" is neither data, stream nor -");
      const std::string& size = words[7];
      // Without a slash the word is the file's size alone: knowsFileSize is set and keepsSize is
      // left as it was. With one, as in 2048/5000, the record's own length is 2048 and the file's
      // size 5000, and both flags are set.
      if (size != "-" && size.find('/') == std::string::npos) {
        const auto file = ReadNumber(size, UINT32_MAX);
        if (!file) Fail("RECORD: \"" + size + "\" is neither -, F nor R/F");
        record.fileSize = uint32_t(*file);
        record.knowsFileSize = true;
      } else if (size != "-") {
        const size_t slash = size.find('/');
        const auto recorded = ReadNumber(size.substr(0, slash), UINT32_MAX);
        const auto file = ReadNumber(size.substr(slash + 1), UINT32_MAX);
        if (!recorded || !file) Fail("RECORD: \"" + size + "\" is neither -, F nor R/F");
        record.recordedSize = uint32_t(*recorded);
        record.fileSize = uint32_t(*file);
        record.keepsSize = record.knowsFileSize = true;
        // A data file's record cannot give more bytes than the file holds: the build would read
        // past its end.
        if (record.form == KeptRecord::Form::Data && record.recordedSize > record.fileSize)
          Fail("RECORD: \"" + size + "\" gives the record " + Number(record.recordedSize) +
               " bytes, more than the " + Number(record.fileSize) +
               " of its data file: R is at most F");
      }
      // emplace leaves an existing entry alone and reports false, so a path given twice is an
      // error and not a silent choice between the two.
      if (!kept.records.emplace(words[8], record).second)
        Fail("RECORD: \"" + words[8] + "\" is kept twice");
    } else if (keyword == "EXTENT") {
      Count(words, 2);
      if (!kept.emptyExtents.emplace(words[2], uint32_t(NumberAt(words, 1, kMaxSectors))).second)
        Fail("EXTENT: \"" + words[2] + "\" is kept twice");
    } else if (keyword == "IDS") {
      Count(words, 3);
      const KeptVolume::Ids ids{uint16_t(NumberAt(words, 1, 0xFFFF)),
                                uint16_t(NumberAt(words, 2, 0xFFFF))};
      if (!kept.ids.emplace(words[3], ids).second)
        Fail("IDS: \"" + words[3] + "\" is kept twice");
    } else if (keyword == "IDENTIFIER") {
      Count(words, 2);
      std::string stem = words[1];
      // One trailing dot is ignored in the comparison, so README. is accepted for DATA\README. The
      // map still receives the identifier with its dot.
      if (!stem.empty() && stem.back() == '.') stem.pop_back();
      const size_t slash = words[2].rfind('\\');
      if (stem != words[2].substr(slash == std::string::npos ? 0 : slash + 1))
        Fail("IDENTIFIER: \"" + words[1] + "\" is no identifier of the file " + words[2]);
      if (!kept.identifiers.emplace(words[2], words[1]).second)
        Fail("IDENTIFIER: \"" + words[2] + "\" is kept twice");
    } else if (keyword == "PLACE") {
      Count(words, 2);
      const uint32_t place = uint32_t(NumberAt(words, 1, 0xFFFFFF));
      if (place == 0) Fail("PLACE: the records' places count from 1");
      if (!kept.places.emplace(words[2], place).second)
        Fail("PLACE: \"" + words[2] + "\" is kept twice");
    } else if (keyword == "SECTORS") {
      Count(words, 4);
      KeptSectors sectors;
      sectors.first = uint32_t(NumberAt(words, 1, kMaxSectors));
      sectors.count = uint32_t(NumberAt(words, 2, kMaxSectors));
      if (words[3] != "gap" && words[3] != "codes")
        Fail("SECTORS: \"" + words[3] + "\" is neither gap nor codes");
      sectors.gap = words[3] == "gap";
      sectors.path = words[4];
      // Runs may touch but not overlap: after 5 sectors from 100, the next may begin at 105 but
      // not at 104. Comparing with the last run is enough because each one was checked as it was
      // added.
      if (!kept.sectors.empty() &&
          sectors.first < kept.sectors.back().first + kept.sectors.back().count)
        Fail("SECTORS: the runs stand in the order of their sectors, one after the other");
      kept.sectors.push_back(sectors);
    } else {
      Fail("unknown keyword \"" + keyword + "\"");
    }
  }

  // Remembers that these bytes were given by the text, which their values alone cannot show: a
  // zero that was kept looks like one that no line mentioned.
  static void Kept(KeptVolume& kept, size_t offset, size_t size) {
    for (size_t i = 0; i < size; ++i) kept.descriptorKept[offset + i] = true;
  }

  // Lines end at CR, LF or CR LF, as a file list's do, whatever the editor that saved it wrote.
  KeptVolume Run(const std::string& text) {
    KeptVolume kept;
    for (size_t begin = 0; begin < text.size();) {
      size_t end = text.find_first_of("\r\n", begin);
      // The last line may lack its end. The position must be a real one, since compare below
      // throws for npos but accepts the end of the text.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(begin, end - begin);
      // Blank and comment lines count too, so that messages give the line number an editor shows.
      ++line_;
      // CR LF is skipped as one end; taken as two, it would add an empty line and put the count
      // out.
      begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
      bool open = false;
      const std::vector<std::string> words = WordsOf(line, open);
      if (open) Fail("a text in double quotes is not closed");
      if (!words.empty()) Line(words, kept);
    }
    // No keyword is required, so an empty text gives a KeptVolume as it was constructed.
    return kept;
  }

private:
  std::string fileName_;
  int line_ = 0;
};

} // namespace

bool IsLayoutByte(size_t offset) {
  for (const Field& field : kLayoutFields)
    if (offset >= field.offset && offset < field.offset + field.size) return true;
  return false;
}

// The word order of each line is the one Reader::Line expects. Paths are written last and without
// quotes, so a path must hold no blank or semicolon if WordsOf is to return it as one word.
std::string KeptVolumeText(const KeptVolume& kept) {
  std::string text =
      "; what filelist.txt cannot say of the disc this folder was ripped from: buildcd writes it\r\n"
      "; back for every file that still holds what the rip wrote (tools/README.md)\r\n";
  text += "TRACK " + Number(kept.trackSectors) + " " + Number(kept.partsEnd) + "\r\n";
  text += "SPACE " + Number(kept.space) + "\r\n";
  DescriptorLines(kept, text);
  text += std::string(kTableWords);
  for (uint32_t sector : kept.pathTables) text += " " + Number(sector);
  text += "\r\n";
  for (const auto& [path, record] : kept.records) {
    text += "RECORD " + DateOf(record.recorded) + " " + HexNumber(record.flags, 2) + " " +
            (record.hasXa ? HexNumber(record.xaAttributes, 4) : std::string("-")) + " " +
            Number(record.xaFileNumber) + " " + Number(record.version) + " " +
            (record.form == KeptRecord::Form::Data     ? "data "
             : record.form == KeptRecord::Form::Stream ? "stream "
                                                       : "- ") +
            (record.keepsSize        ? Number(record.recordedSize) + "/" + Number(record.fileSize)
             : record.knowsFileSize ? Number(record.fileSize)
                                    : std::string("-")) +
            " " + path + "\r\n";
  }
  for (const auto& [path, sector] : kept.emptyExtents)
    text += "EXTENT " + Number(sector) + " " + path + "\r\n";
  for (const auto& [path, ids] : kept.ids)
    text += "IDS " + Number(ids.group) + " " + Number(ids.owner) + " " + path + "\r\n";
  for (const auto& [path, stem] : kept.identifiers)
    text += "IDENTIFIER " + stem + " " + path + "\r\n";
  for (const auto& [path, place] : kept.places)
    text += "PLACE " + Number(place) + " " + path + "\r\n";
  for (const KeptSectors& sectors : kept.sectors)
    text += "SECTORS " + Number(sectors.first) + " " + Number(sectors.count) +
            (sectors.gap ? " gap " : " codes ") + sectors.path + "\r\n";
  return text;
}

KeptVolume ReadKeptVolume(const std::string& text, const std::string& fileName) {
  return Reader(fileName).Run(text);
}

// Builds the path with the backslash that the IDENTIFIER check splits at. An empty directory gives
// the bare name, with no leading backslash.
std::string KeptRecordPath(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "\\" + name;
}

} // namespace vellisk::cdxa
