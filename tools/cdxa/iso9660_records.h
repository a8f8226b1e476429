// ISO9660 records as they lie on the disc, byte for byte, and the CD-XA system-use field that
// follows each directory record's identifier. Every member is a byte or a byte array, so no padding.
#pragma once
#include "byteorder/little_endian.h"
#include "discrules/directory_extent.h"
#include "tools/cdxa/sector_format.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace vellisk::cdxa {

constexpr size_t kLogicalBlockSize = 2048;
constexpr uint32_t kVolumeDescriptorSector = 16; // sectors 0-15 are the system area
// The system area as a file: its 16 sectors as 2048-byte blocks, or its first 12 sectors as
// 2336-byte XA sectors (the last four then stay empty).
constexpr uint32_t kSystemAreaSectors = kVolumeDescriptorSector;
constexpr uint32_t kSystemAreaXaSectors = 12;
constexpr size_t kSystemAreaBlockBytes = kSystemAreaSectors * kLogicalBlockSize; // 32,768
constexpr size_t kSystemAreaXaBytes = kSystemAreaXaSectors * kXaSectorSize;      // 28,032

// Logical blocks that `bytes` occupy.
constexpr uint32_t BlocksFor(uint64_t bytes) {
  return uint32_t((bytes + kLogicalBlockSize - 1) / kLogicalBlockSize);
}
constexpr size_t kXaSignatureOffset = 0x400; // "CD-XA001" inside the primary descriptor
constexpr size_t kApplicationUseOffset = 883;  // the descriptor's fields end here

struct BothEndian16 {
  uint8_t little[2];
  uint8_t big[2];
};
struct BothEndian32 {
  uint8_t little[4];
  uint8_t big[4];
};

struct
    RecordingTime { // directory records: years since 1900, month, day, h, m, s, quarter hours from UTC
  uint8_t year, month, day, hour, minute, second, offset;
};
struct VolumeTime { // volume descriptors: "YYYYMMDDHHMMSScc" and quarter hours from UTC
  char digits[16];
  uint8_t offset;
};

struct DirectoryRecordHead {
  uint8_t length;
  uint8_t extendedAttributeLength;
  BothEndian32 extent;
  BothEndian32 dataLength;
  RecordingTime recorded;
  uint8_t flags;
  uint8_t fileUnitSize;
  uint8_t interleaveGap;
  BothEndian16 volumeSequenceNumber;
  uint8_t identifierLength;
};

struct RootDirectoryRecord { // the copy inside the primary descriptor carries no system-use field
  DirectoryRecordHead head;
  uint8_t identifier;
};

struct XaSystemUse {
  uint8_t groupId[2];    // big-endian
  uint8_t userId[2];     // big-endian
  uint8_t attributes[2]; // big-endian, the kXa* bits
  char signature[2];     // "XA"
  uint8_t fileNumber;    // the sub-header file number of an interleaved file
  uint8_t reserved[5];
};

struct PathTableRecordHead {
  uint8_t identifierLength;
  uint8_t extendedAttributeLength;
  uint8_t extent[4]; // little-endian in the L table, big-endian in the M table
  uint8_t parent[2]; // the same
};

struct PrimaryVolumeDescriptor {
  uint8_t type;
  char standardIdentifier[5];
  uint8_t version;
  uint8_t unused1;
  char systemIdentifier[32];
  char volumeIdentifier[32];
  uint8_t unused2[8];
  BothEndian32 volumeSpaceSize;
  uint8_t unused3[32];
  BothEndian16 volumeSetSize;
  BothEndian16 volumeSequenceNumber;
  BothEndian16 logicalBlockSize;
  BothEndian32 pathTableSize;
  uint8_t lPathTable[4];
  uint8_t optionalLPathTable[4];
  uint8_t mPathTable[4];
  uint8_t optionalMPathTable[4];
  RootDirectoryRecord root;
  char volumeSetIdentifier[128];
  char publisherIdentifier[128];
  char dataPreparerIdentifier[128];
  char applicationIdentifier[128];
  char copyrightFileIdentifier[37];
  char abstractFileIdentifier[37];
  char bibliographicFileIdentifier[37];
  VolumeTime created;
  VolumeTime modified;
  VolumeTime expires;
  VolumeTime effective;
  uint8_t fileStructureVersion;
  uint8_t unused4;
  uint8_t applicationUse[512];
  uint8_t reserved[653];
};

static_assert(sizeof(BothEndian32) == 8 && sizeof(BothEndian16) == 4, "both-endian numbers");
static_assert(sizeof(RecordingTime) == 7 && sizeof(VolumeTime) == 17, "ISO9660 times");
static_assert(sizeof(DirectoryRecordHead) == 33, "directory record up to its identifier");
static_assert(sizeof(RootDirectoryRecord) == 34, "root record of the volume descriptor");
static_assert(sizeof(XaSystemUse) == 14, "CD-XA directory record extension");
static_assert(sizeof(DirectoryRecordHead) == discrules::kDirectoryRecordHeadBytes &&
                  sizeof(XaSystemUse) == discrules::kXaSystemUseBytes,
              "the records that a directory's sector count measures");
static_assert(sizeof(PathTableRecordHead) == 8, "path table record up to its identifier");
static_assert(sizeof(PrimaryVolumeDescriptor) == kLogicalBlockSize, "one logical block");
static_assert(offsetof(PrimaryVolumeDescriptor, root) == 156, "root record position");
static_assert(offsetof(PrimaryVolumeDescriptor, applicationUse) == 883, "application use position");

// Directory record flags.
constexpr uint8_t kFlagHidden = 0x01;
constexpr uint8_t kFlagDirectory = 0x02;

// CD-XA attribute bits of the system-use field.
constexpr uint16_t kXaOwnerRead = 0x0001;
constexpr uint16_t kXaOwnerExecute = 0x0004;
constexpr uint16_t kXaGroupRead = 0x0010;
constexpr uint16_t kXaGroupExecute = 0x0040;
constexpr uint16_t kXaWorldRead = 0x0100;
constexpr uint16_t kXaWorldExecute = 0x0400;
constexpr uint16_t kXaForm1 = 0x0800;
constexpr uint16_t kXaForm2 = 0x1000;
constexpr uint16_t kXaInterleaved = 0x2000;
constexpr uint16_t kXaCdda = 0x4000; // the record points at an audio track (a DA file)
constexpr uint16_t kXaDirectory = 0x8000;

using byteorder::PutLittle16;
void PutBig16(uint8_t* at, uint16_t value);
using byteorder::PutLittle32;
void PutBig32(uint8_t* at, uint32_t value);
void PutBoth16(BothEndian16& field, uint16_t value);
void PutBoth32(BothEndian32& field, uint32_t value);
using byteorder::GetLittle32;

// Copies text into a fixed field and fills the rest with spaces; the caller has checked the length.
void PutPadded(char* field, size_t size, const std::string& text);

RecordingTime MakeRecordingTime(const std::tm& utc);
VolumeTime MakeVolumeTime(const std::tm& utc);
VolumeTime UnsetVolumeTime(); // sixteen '0' digits: "not specified"

// Size of a directory record with an identifier of that length and the XA field: 33 bytes, the
// identifier, a pad byte when its length is even, 14 bytes.
size_t DirectoryRecordSize(size_t identifierLength);
// Size of a path table record: 8 bytes, the identifier, a pad byte when its length is odd.
size_t PathTableRecordSize(size_t identifierLength);

struct DirectoryRecordFacts {
  std::string identifier; // "\0" for the directory itself, "\1" for its parent
  uint32_t extent = 0;
  uint32_t dataLength = 0;
  uint8_t flags = 0;
  uint16_t xaAttributes = 0;
  uint8_t xaFileNumber = 0;
};

// Writes a whole directory record (DirectoryRecordSize bytes) at `at`.
void WriteDirectoryRecord(uint8_t* at, const DirectoryRecordFacts& facts,
                          const RecordingTime& recorded);

} // namespace vellisk::cdxa
