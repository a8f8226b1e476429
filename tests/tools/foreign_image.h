// A raw image of 2352-byte sectors laid out the way other mastering tools lay out a game, not the
// way buildcd does: the test places every file at the sector it chooses (in an order unlike the
// directories'), gives the descriptor and the records its own identifiers and dates, and may put
// data into sectors that nothing names, record a stream as sectors x 2048, write a Form 2 sector
// without EDC or a sector whose EDC does not match its data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::testing {

struct ForeignFile {
  std::string path; // below the root: "DATA\\LEVEL1.DAT"
  std::vector<uint8_t> bytes;
  bool stream = false;       // bytes are 2336-byte sectors, sub-header first
  uint32_t sector = 0;       // where it lies
  uint32_t recordedSize = 0; // 0: its bytes' length (a stream's: 2336 a sector)
  uint8_t flags = 0;         // record flags besides the directory bit (0x01 hidden)
  uint16_t version = 1;
  uint16_t xaAttributes = 0x0D55; // with kXaForm2 etc. for streams
  uint8_t fileNumber = 0;
  std::vector<uint32_t> wrongEdc; // its sectors (counted from its first) whose EDC is spoilt
  uint16_t groupId = 0, ownerId = 0; // the XA field's ids
  // A file of 0 bytes: its record names `sector`, which holds an empty Form 1 sector, unless
  // `sector` is 0 (then nothing is written for it).

  // A DA record (xaAttributes with 0x4000): `sector` is an audio track's INDEX 01 after the data
  // track, `recordedSize` its length; the data track holds nothing of it.
  bool audioRecord = false;
};

struct ForeignGap {
  uint32_t sector = 0;
  uint32_t count = 0;
  unsigned seed = 0; // Form 1 sectors of pattern data with valid codes
};

struct ForeignImage {
  std::string systemIdentifier = "PLAYSTATION";
  std::string volumeIdentifier = "MYGAME_DISC1";
  std::string volumeSet = "MYGAME";
  std::string publisher = "ACME SOFT";
  std::string preparer = "FOREIGN MASTERING";
  std::string application = "PLAYSTATION";
  std::string copyrightFile = "COPY.TXT";
  std::string created = "1998030412000000";
  std::string modified = "1998030412300000";
  std::string effective = "1998030500000000";
  int8_t dateOffset = 36;  // quarter hours east of UTC
  uint8_t recordYear = 98; // the records' dates: 1998-03-04 12:00:00 +9 h
  uint32_t firstDirectorySector = 22;
  // The last sectors past the files are empty Form 2 ones; the track ends no sooner than the files
  // (a stream at its last sector, however many blocks its record counts).
  uint32_t trackSectors = 0;
  std::vector<ForeignFile> files;
  std::vector<std::string> folders; // every folder below the root: "DATA"
  std::vector<ForeignGap> gaps;
  // Records in each directory: "." and "..", then by plain string order of their identifiers
  // (so "BGM.XA2;1" before "BGM.XA;1"); a name without a dot as "README;1" when dotless.
  bool dotlessIdentifiers = false;
  // The system area: this many Form 1 sectors of licence data (the last one cut to
  // systemAreaBytes when it is not 0), the rest empty Form 2 sectors.
  uint32_t systemAreaForm1Sectors = 16;
  size_t systemAreaBytes = 0;

  // The whole data track; the directories take sectors from firstDirectorySector on, root first
  // then in path table order, each the sectors its records fill when packed tight.
  std::vector<uint8_t> Build() const;
};

// A file of these bytes at `sector`, the rest of its record as ForeignFile gives it.
ForeignFile ForeignFileAt(const std::string& path, std::vector<uint8_t> bytes, uint32_t sector);

// Sectors a file takes on the image (its recorded size's, at least one for a stream sector).
uint32_t ForeignSpan(const ForeignFile& file);

} // namespace vellisk::testing
