// The file list's arithmetic: sectors of 2048 bytes, what a DIR count reserves, and the 8-byte
// entry of a game's file table with its check byte. UpdateEXE's table, buildcd's image and
// ripcd's list all count with these.
#pragma once
#include "byteorder/little_endian.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vellisk::discrules {

inline constexpr int32_t kSectorSize = 2048;
// A DIR line counts directory records of 64 bytes each: 32 fill a sector.
inline constexpr int32_t kDirectoryRecordBytes = 64;
inline constexpr int32_t kDirEntriesPerSector = kSectorSize / kDirectoryRecordBytes;
static_assert(kDirEntriesPerSector == 32, "a DIR count of 32 reserves one sector");

// Sectors that `bytes` occupy, division truncating toward zero as the list's signed arithmetic
// does, so a negative count gives a negative (or zero) number of sectors. The sum is taken in 64
// bits so that lengths just below 2 GiB, and large DIR counts, do not overflow on the way.
inline int32_t SectorsFor(int64_t bytes) {
  return int32_t((bytes + (kSectorSize - 1)) / kSectorSize);
}

// What "DIR count" reserves: count records of 64 bytes, in whole sectors.
inline int32_t SectorsOfDirCount(int64_t count) {
  return SectorsFor(count * kDirectoryRecordBytes);
}

// The inverse: the DIR count that reserves exactly `sectors` sectors.
inline int64_t DirCountOfSectors(int64_t sectors) { return sectors * kDirEntriesPerSector; }

// A sector number moved by `count` sectors, wrapping as 32-bit arithmetic does on the machine
// instead of overflowing.
inline int32_t AddSectors(int32_t sector, int32_t count) {
  return int32_t(uint32_t(sector) + uint32_t(count));
}

// One entry of a game's file table: length (bytes 0-3), the low 24 bits of the start sector
// (4-6), check byte (7), little-endian.
inline constexpr size_t kEntrySize = 8;
inline constexpr uint32_t kEntrySectorMask = 0xFFFFFF;

struct TableEntry {
  uint32_t length = 0;
  uint32_t sector = 0; // 24 bits; 0 for a file of length 0
  uint8_t check = 0;
};

// A file's entry as the table holds it: an empty file names sector 0 whatever the running sector.
TableEntry EntryOf(int32_t length, int32_t startSector, uint8_t check);
void PutEntry(uint8_t* bytes, const TableEntry& entry);
// Inline: ripcd's table search reads an entry at every byte of an executable.
inline TableEntry GetEntry(const uint8_t* bytes) {
  TableEntry entry;
  entry.length = byteorder::GetLittle32(bytes);
  entry.sector = byteorder::GetLittle32(bytes + 4) & kEntrySectorMask;
  entry.check = bytes[7];
  return entry;
}

// The check byte of a stream file: the game reads it sector by sector, never as one block.
inline constexpr uint8_t kStreamCheckByte = 0xFF;
// The exclusive-or of every 512th byte below `size`; 0 for no bytes.
uint8_t CheckByteOf(const unsigned char* data, size_t size);
// The same for the piece of a file that begins at byte `offset` of it: the pieces' check bytes
// combined by exclusive-or are the file's (ripcd reads a file a chunk at a time).
uint8_t CheckByteOfPiece(const unsigned char* data, size_t size, uint64_t offset);

// Two rules decide what a name says about a stream, and they are not one list: a game's table was
// written with the first, disc.ctl is written with the second. Both compare the part after the
// last dot byte for byte, so "str" and "XA2" are ordinary names, and a name without a dot is none.
//
// The table's: an entry of a file with the extension XA, XAS, STR, BSS, ITP, VBS or EMS carries
// kStreamCheckByte in place of a check byte (the game reads such a file sector by sector).
bool IsTableStreamExtension(std::string_view extension);
bool IsTableStreamName(std::string_view name);
// disc.ctl's: a file with the extension XA, STR or XAS is written as an XASource, its sectors
// keeping their own form; every other file is a Source of Form 1 data.
bool IsXaSourceExtension(std::string_view extension);
bool IsXaSourceName(std::string_view name);

} // namespace vellisk::discrules
