// Tables of the volume's files in any form that a TABLEAT line describes, found in any file of the
// tree: runs of entries, one every `stride` bytes, whose start field (and length field, where the
// run has one) gives the sector (and length) of a file of the volume, entry after entry. A run is
// taken only where the files it names are too many for chance (FormEvidence) and no other reading
// of the same bytes names as many; anything else is said and nothing is guessed.
#pragma once
#include "discrules/table_forms.h"
#include "tools/ripcd/list_plan.h"
#include "tools/ripcd/volume_reader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vellisk::ripcd {

// A table the console reads lies in a file it loads into its 2 MB of main memory; larger files
// (movies, sound banks, archives) are not searched.
inline constexpr uint32_t kLargestSearched = 2u << 20;
inline constexpr uint32_t kWidestStride = 64;
// Fewer different files are never a table, whatever the evidence of their fields.
inline constexpr uint32_t kShortestFormTable = 3;
// Entries between two that name files before a run counts as ended.
inline constexpr uint32_t kLongestFormGap = 8;
// Bits of evidence beyond the count of readings tried: chance names as many files once in 2^20
// searches of such a disc.
inline constexpr double kMarginBits = 20;

struct FoundTable {
  size_t holder = 0;         // the volume entry whose bytes hold it
  discrules::TableForm form; // form.file is left for the caller to name
  std::vector<size_t> names; // per entry: the volume entry it names, or npos (kept as it is)
  uint32_t files = 0;        // different files named
};

struct FormSearch {
  std::vector<FoundTable> tables;
  std::vector<std::string> said; // what was found, refused or not found, one line each
};

// `read` gives a file's bytes as ripped. In the boot executable `skip` names the bytes [first, end)
// of the table that a profile or TABLE line describes; there the 8-byte form of such tables (a
// length in bytes, then the sector at byte 4) is the boot table search's alone to judge.
struct SkippedBytes {
  size_t file = std::string::npos;
  uint32_t first = 0, end = 0;
};
FormSearch FindFormTables(const RippedVolume& volume, const std::vector<RippedFile>& ripped,
                          const std::function<std::vector<uint8_t>(size_t)>& read,
                          const SkippedBytes& skip);

// The TABLEAT and NAMES lines of the tables; `root` names the tree (".\disc").
std::vector<std::string> FormTableLines(const FormSearch& search, const RippedVolume& volume,
                                        const std::string& root);

} // namespace vellisk::ripcd
