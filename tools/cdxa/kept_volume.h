// What a rip keeps of a volume that its file list cannot say, as the text file keep.txt that
// ripcd writes beside filelist.txt and buildcd reads through disc.cti's `OptionalKeep` line. One
// line a fact, CR LF (read: a line ends at CR, LF or CR LF), `;` begins a comment, words
// separated by blanks, a text in double quotes:
//
//   TRACK t e                 the data track holds t sectors; its volume's parts end at sector e
//   SPACE n                   the descriptor's volume space size
//   SYSTEM "TEXT"             an identifier of the descriptor, padded with blanks (also VOLUME,
//                             VOLUMESET, PUBLISHER, PREPARER, APPLICATION, COPYRIGHT, ABSTRACT,
//                             BIBLIOGRAPHIC)
//   SETSIZE n, SEQUENCE n     the volume set's size and the volume's place in it
//   CREATED DIGITS OFFSET     a date of the descriptor: 16 digits (YYYYMMDDHHMMSScc) and quarter
//                             hours from UTC (also MODIFIED, EXPIRES, EFFECTIVE)
//   DESCRIPTOR OFFSET HEX     bytes of sector 16 that no line above gives: every byte that is not
//                             zero, and the zeros of the fields up to the application use and
//                             of "CD-XA001" (where buildcd writes bytes of its own); a byte that
//                             no line gives is the build's
//   PATHTABLES l ol m om      the sectors of the four path tables (0: none)
//   RECORD DATE FLAGS XA NUMBER VERSION FORM SIZE PATH
//                             a directory record: its date (1998-01-23T12:00:00+0), flags, XA
//                             attributes (or - for none), file number, version, FORM: how the
//                             rip wrote the file (data: its bytes; stream: its 2336-byte sectors,
//                             as their sub-headers say, whatever its name; - for a directory's
//                             records), and SIZE: -, F (the ripped file holds F bytes) or
//                             R/F, the record giving R bytes while the ripped file holds F (a
//                             stream recorded as sectors x 2048 keeps R and its sectors while its
//                             file holds F bytes), or R/F/S, the file taking S sectors where R's
//                             blocks would reach further (a stream recorded as its bytes, S x
//                             2336, whose blocks reach the next entry or the track's end; S is
//                             at least F's sectors of 2336 bytes). With F, every fact of a file's record and
//                             lines holds only while the file holds F bytes. PATH is below the root ("DATA\A.BIN"); a
//                             directory's own record is "DATA\." and its parent's "DATA\.." (the
//                             root's "." and "..")
//   EXTENT SECTOR PATH        a file of 0 bytes whose record names SECTOR (a record without this
//                             line names sector 0, as buildcd writes an empty file)
//   IDS GROUP OWNER PATH      the group and owner ids of the record's XA field (0 when no line)
//   IDENTIFIER STEM PATH      the file record's identifier up to its ';' where it is not the
//                             build's: "README" for a name without extension (buildcd: "README.")
//   PLACE n PATH              the record's place among its directory's records, from 1 after "."
//                             and "..": given for every record of a directory whose records the
//                             original does not hold in the order buildcd sorts them into
//   SECTORS FIRST COUNT KIND PATH
//                             raw 2352-byte sectors of the track from FIRST on, kept in the file
//                             PATH below the rip (keep\gap_000123.raw); KIND is gap (sectors that
//                             nothing names) or codes (sectors of the volume whose sub-header or
//                             codes are not the build's)
//
// Any change of these lines goes through this one reader and writer.
#pragma once
#include "tools/cdxa/iso9660_records.h"

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace vellisk::cdxa {

inline constexpr const char* kKeepFileName = "keep.txt";

struct KeptRecord {
  RecordingTime recorded{};
  uint8_t flags = 0;
  bool hasXa = true;
  uint16_t xaAttributes = 0;
  uint8_t xaFileNumber = 0;
  uint32_t version = 1; // files only
  enum class Form { Directory, Data, Stream } form = Form::Directory;
  uint32_t recordedSize = 0; // with fileSize: the record's length while the file holds fileSize
  uint32_t fileSize = 0;
  bool keepsSize = false;
  uint32_t sectors = 0; // with keepsSize: the sectors the file takes (0: those of recordedSize)
  bool knowsFileSize = false; // fileSize is what the rip wrote: the facts hold while it holds it
};

struct KeptSectors {
  uint32_t first = 0;
  uint32_t count = 0;
  bool gap = false; // nothing names them; else sectors of the volume with codes of their own
  std::string path; // as the line names it, below the rip's folder
};

struct KeptVolume {
  uint32_t trackSectors = 0;
  uint32_t partsEnd = 0;
  uint32_t space = 0;
  std::array<uint8_t, kLogicalBlockSize> descriptor{}; // the layout's own fields are left zero
  // The bytes of the descriptor that a line gives: the build's own bytes stand everywhere else.
  std::array<bool, kLogicalBlockSize> descriptorKept{};
  uint32_t pathTables[4] = {0, 0, 0, 0};
  std::map<std::string, KeptRecord> records;
  std::map<std::string, uint32_t> emptyExtents; // EXTENT lines, by the path of their file
  struct Ids {
    uint16_t group = 0, owner = 0;
  };
  std::map<std::string, Ids> ids; // IDS lines, by the path of their record
  std::map<std::string, std::string> identifiers; // IDENTIFIER lines
  std::map<std::string, uint32_t> places;         // PLACE lines
  std::vector<KeptSectors> sectors;
};

// The bytes of the descriptor that the layout writes (volume space size, path table size and
// places, the root record's extent and length): never kept, always the build's.
bool IsLayoutByte(size_t offset);

// The text of keep.txt, every line ended by CR LF.
std::string KeptVolumeText(const KeptVolume& kept);

// Reads keep.txt; KeepError naming "FILE:LINE: what is wrong" for a line it cannot read.
class KeepError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
KeptVolume ReadKeptVolume(const std::string& text, const std::string& fileName);

// "DATA\A.BIN" below "DATA" for "A.BIN"; "." and ".." name a directory's own two records.
std::string KeptRecordPath(const std::string& directory, const std::string& name);

} // namespace vellisk::cdxa
