// A data track as another mastering tool may lay it out, within what ISO 9660 and CD-XA allow: the
// tool's own record order and packing, directories with spare sectors, XA fields with owner and
// group ids, names without a dot and of any version, its own dates and time zones, path tables
// where it likes, data in sectors that nothing names, a system area of any kind of sectors,
// streams recorded as their bytes or as sectors x 2048 with sub-headers of any channel and
// coding, empty files with a sector of their own or none. Written from the formats alone.
#pragma once
#include "fuzz/master_disc/xa_sectors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::fuzzing {

// Year since 1900, month, day, hour, minute, second, quarter hours from UTC (signed).
using RecordDate = std::vector<uint8_t>;

struct XaField {
  uint16_t owner = 0, group = 0;
  uint16_t attributes = 0x0D55; // the form bits and the permissions
  uint8_t fileNumber = 0;
};

struct MasteredFolder {
  std::string name; // "" for the root
  size_t parent = 0;
  uint32_t spareSectors = 0; // past those its records need
  RecordDate date;
  uint8_t flags = 0x02;
  XaField xa{0, 0, 0x8D55, 0};
  // Where the tool puts it.
  uint32_t extent = 0, sectors = 1;
};

enum class EmptyFile { NoSector, OwnSector, NextOnesSector };

struct MasteredFile {
  std::string name; // without the version: "README", "DATA.BIN"
  size_t folder = 0;
  uint16_t version = 1;
  std::vector<uint8_t> bytes; // a file's bytes, or a stream's 2336-byte sectors
  bool stream = false;
  bool lengthOf2048 = false; // a stream recorded as its sectors x 2048
  EmptyFile empty = EmptyFile::NoSector;
  uint8_t flags = 0; // besides the directory bit: hidden 0x01, associated 0x04
  RecordDate date;
  XaField xa;
  uint8_t lastSubmode = 0x89; // the last sector's sub-header mode of a data file
  // Where the tool puts it (its extent; 0 for an empty file without a sector).
  uint32_t sector = 0;
  uint32_t Sectors() const; // on the disc
  uint32_t RecordedLength() const;
};

enum class RecordOrder {
  Iso,       // by name, then extension, each padded with blanks, then version downwards
  Plain,     // by the identifier's bytes ("BGM.XA2;1" before "BGM.XA;1")
  Placement, // by extent
};

enum class SystemSector { Form1Data, Form1Zero, Form2Empty, Form2Data };

// What follows the directories, in order: a file, or sectors that nothing names.
struct Placed {
  bool gap = false;
  size_t file = 0;
  uint32_t count = 0; // a gap's sectors
  bool data = true;   // a gap of Form 1 data, or of empty Form 2 sectors
};

struct MasteredDisc {
  std::vector<SystemSector> systemArea = std::vector<SystemSector>(16, SystemSector::Form1Data);
  int licenceRegion = 0; // the text in system area sector 4: 0 Inc, 1 America, 2 Europe, 3 none
  unsigned seed = 1;
  std::string systemId = "PLAYSTATION", volumeId = "DISC", volumeSet, publisher, preparer,
              application = "PLAYSTATION";
  std::string created = "1998030412000000", modified = "1998030412300000";
  int8_t dateOffset = 36;
  uint32_t tableL = 18, tableL2 = 19, tableM = 20, tableM2 = 21; // 0: none
  uint32_t firstDirectory = 22;
  RecordOrder order = RecordOrder::Iso;
  std::vector<MasteredFolder> folders; // the root first
  std::vector<MasteredFile> files;
  std::vector<Placed> placement;
  uint32_t spareTrackSectors = 0; // empty sectors past the volume

  // Lays the directories out after firstDirectory in path table order and the placement after
  // them, every file at its sector; then the whole track.
  void LayOut();
  std::vector<uint8_t> Master() const;
  // The path below the root with backslashes: "DATA\\LEVEL1.DAT".
  std::string PathOf(const MasteredFile& file) const;
  std::string FolderPath(size_t folder) const;
  uint32_t VolumeEnd() const { return volumeEnd_; }

private:
  std::vector<size_t> PathTableOrder() const;
  std::vector<uint8_t> DirectoryBytes(size_t folder) const;
  uint32_t volumeEnd_ = 0;
};

// 2048-byte blocks of pattern data.
std::vector<uint8_t> PatternBytes(size_t size, unsigned seed);

} // namespace vellisk::fuzzing
