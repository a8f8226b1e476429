// The dat file inside a zip archive, as databases hand their dat files out: ripcd takes the
// archive itself. Only what one dat needs is read: the central directory, then the one entry whose
// name ends in .dat or .xml, stored or deflated, its CRC-32 checked.
//
//   local header   "PK\3\4", the method, the CRC-32, the sizes, the name; then the entry's data
//   central dir    "PK\1\2" per entry: the same facts and where the entry's local header lies
//   end            "PK\5\6": how many entries the central directory holds, its size and offset
#pragma once
#include <string>

namespace vellisk::ripcd {

// Whether `bytes` begin as a zip archive does.
bool IsZipArchive(const std::string& bytes);

// The text of the archive's dat; `shown` is set to "ARCHIVE (NAME)" for messages. RipError naming
// the archive when it holds no dat, more than one, one that is encrypted, of another method or
// too large, or when the archive is cut short or damaged.
std::string DatOfZip(const std::string& bytes, const std::string& archive, std::string& shown);

} // namespace vellisk::ripcd
