/*
 * Fills in ISO9660 fields and records: numbers in both byte orders, space-padded text, the two
 * time formats and whole directory records. WriteDirectoryRecord draws on the others: it clears
 * the record's full size, then lays the head and identifier at its start and the CD-XA field at
 * its end.
 */
#include "tools/cdxa/iso9660_records.h"

#include <cstdio>
#include <cstring>

namespace vellisk::cdxa {

void PutBig16(uint8_t* at, uint16_t value) {
  at[0] = uint8_t(value >> 8);
  at[1] = uint8_t(value);
}

void PutBig32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (24 - 8 * i));
}

void PutBoth16(BothEndian16& field, uint16_t value) {
  PutLittle16(field.little, value);
  PutBig16(field.big, value);
}

void PutBoth32(BothEndian32& field, uint32_t value) {
  PutLittle32(field.little, value);
  PutBig32(field.big, value);
}

void PutPadded(char* field, size_t size, const std::string& text) {
  std::memset(field, ' ', size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

RecordingTime MakeRecordingTime(const std::tm& utc) {
  // tm_year already counts from 1900, as the record does, so 2024 is stored as 124; tm_mon counts
  // from 0 and needs the 1 added.
  return {uint8_t(utc.tm_year),
          uint8_t(utc.tm_mon + 1),
          uint8_t(utc.tm_mday),
          uint8_t(utc.tm_hour),
          uint8_t(utc.tm_min),
          uint8_t(utc.tm_sec),
          0};
}

VolumeTime MakeVolumeTime(const std::tm& utc) {
  VolumeTime time{};
  char text[40];
  // The remainders hold the fields to their widths, giving 16 characters: 5 March 2024, 07:08:09
  // becomes 2024030507080900. The copy leaves out the terminator, and the UTC offset stays 0.
  std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d00", (utc.tm_year + 1900) % 10000,
                (utc.tm_mon + 1) % 100, utc.tm_mday % 100, utc.tm_hour % 100, utc.tm_min % 100,
                utc.tm_sec % 100);
  std::memcpy(time.digits, text, 16);
  return time;
}

VolumeTime UnsetVolumeTime() {
  VolumeTime time{};
  std::memset(time.digits, '0', sizeof(time.digits));
  return time;
}

size_t DirectoryRecordSize(size_t identifierLength) {
  return discrules::DirectoryRecordBytes(identifierLength);
}

size_t PathTableRecordSize(size_t identifierLength) {
  // Keeps records at an even size: an identifier of 1 byte gives 10, one of 8 gives 16.
  return sizeof(PathTableRecordHead) + identifierLength + (identifierLength % 2);
}

void WriteDirectoryRecord(uint8_t* at, const DirectoryRecordFacts& facts,
                          const RecordingTime& recorded) {
  const size_t size = DirectoryRecordSize(facts.identifier.size());
  std::memset(at, 0, size);
  DirectoryRecordHead head{};
  // The length field is one byte, so the whole record must not exceed 255 bytes.
  head.length = uint8_t(size);
  PutBoth32(head.extent, facts.extent);
  PutBoth32(head.dataLength, facts.dataLength);
  head.recorded = recorded;
  head.flags = facts.flags;
  PutBoth16(head.volumeSequenceNumber, 1);
  head.identifierLength = uint8_t(facts.identifier.size());
  std::memcpy(at, &head, sizeof(head));
  std::memcpy(at + sizeof(head), facts.identifier.data(), facts.identifier.size());

  XaSystemUse xa{};
  PutBig16(xa.attributes, facts.xaAttributes);
  xa.signature[0] = 'X';
  xa.signature[1] = 'A';
  xa.fileNumber = facts.xaFileNumber;
  // Placed back from the end so that a pad byte is stepped over: with an 8-byte identifier the
  // record is 56 bytes, the pad is at 41 and this field at 42.
  std::memcpy(at + size - sizeof(xa), &xa, sizeof(xa));
}

} // namespace vellisk::cdxa
