// A table of a game in any common form, in any file of the tree, as a file list line describes it:
//
//   TABLEAT PATH OFFSET COUNT STRIDE FIELD...
//     PATH    the file that holds the table, as FILE lines name files (.\disc\DATA\INDEX.BIN)
//     OFFSET  the byte of that file where the first entry begins
//     COUNT   how many entries; or END=HEX, the entries up to the first one that begins with
//             these bytes (END=FFFFFFFF)
//     STRIDE  bytes from one entry to the next
//     FIELD   FORM@AT, AT the field's first byte in the entry; one start, at most one length and
//             one check byte. Every other byte of an entry is kept as it stands.
//       start   LE32, LE24, BE32 (the sector: 32 or 24 bits little-endian, 32 bits big-endian);
//               BCD, MSF (the disc address as minute, second and frame bytes, in BCD or binary,
//               the sector counted from 0); BCD150, MSF150 (the same with the 150 frames before
//               sector 0 counted)
//       length  BYTES, SECTORS, STREAM (32 bits little-endian: the file's bytes, its sectors of
//               2048 bytes, or its sectors of 2336 bytes as a stream file holds them)
//       check   XOR (the table's check byte rule: every 512th byte, 0xFF for a stream, 0 for an
//               empty file), ZERO (0 throughout)
//   NAMES PATH    the next entry of the last TABLEAT line names the file PATH; "NAMES -" keeps
//                 the next entry as it stands (it names no file of the list)
//
// Without NAMES lines, the entries of a TABLEAT line name the files of the FILE lines after it, in
// order. A file's sector is where the list places it (its FILE line, or a DIR line that names it).
// The table of a HOL profile or a TABLE line, in the boot executable, is one such form: a stride
// of 8, BYTES@0 LE24@4 XOR@7 (or ZERO@7); those lines keep their own meaning and their own writer.
#pragma once
#include "discrules/list_arithmetic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellisk::discrules {

inline constexpr std::string_view kTableAtKeyword = "TABLEAT";
inline constexpr std::string_view kNamesKeyword = "NAMES";
inline constexpr std::string_view kNoFileName = "-";

enum class StartForm { Le32, Le24, Be32, Bcd, Bcd150, Msf, Msf150 };
enum class LengthForm { None, Bytes, Sectors, StreamSectors };
enum class CheckForm { None, Xor, Zero };

struct TableForm {
  std::string file;
  uint32_t offset = 0;
  uint32_t count = 0;                // entries, when endMarker is empty
  std::vector<uint8_t> endMarker{};  // the first bytes of the entry after the last
  uint32_t stride = 0;
  StartForm start = StartForm::Le32;
  uint32_t startAt = 0;
  LengthForm length = LengthForm::None;
  uint32_t lengthAt = 0;
  CheckForm check = CheckForm::None;
  uint32_t checkAt = 0;
};

// What a TABLEAT line describes, or why it describes nothing: "TABLEAT ...: LE16@0 is no field".
struct TableFormReading {
  std::optional<TableForm> form;
  std::string problem;
};
TableFormReading ReadTableAtLine(const std::vector<std::string>& arguments);

// The TABLEAT line that describes `form` ("TABLEAT .\disc\INDEX.BIN 16 12 12 LE32@0 BYTES@4"), and
// its fields alone ("LE32@0 BYTES@4").
std::string TableAtLine(const TableForm& form);
std::string FieldsOf(const TableForm& form);
// Bytes that a start field takes: 4 for LE32 and BE32, 3 for the others.
uint32_t StartWidth(StartForm form);

// The entries of the table in a file of `bytes`: its count, or those before its end marker (all
// that fit when no entry holds the marker). Entries that would end past the file are not counted.
uint32_t EntriesIn(const TableForm& form, const std::vector<uint8_t>& bytes);

// The file's values in one entry of the form, the other bytes left as they are. `check` is the
// check byte of the file's content by the XOR rule, `stream` the table's reading of its name.
struct FormValues {
  uint32_t sector = 0;
  uint32_t length = 0; // bytes
  uint8_t contentCheck = 0;
  bool stream = false;
};
void PutFormEntry(const TableForm& form, uint8_t* entry, const FormValues& values);

// What the entry's fields say: its sector (of the start field), its length in the field's unit.
struct FormReading {
  uint32_t sector = 0;
  uint32_t length = 0;
  uint8_t check = 0;
};
FormReading GetFormEntry(const TableForm& form, const uint8_t* entry);

} // namespace vellisk::discrules
