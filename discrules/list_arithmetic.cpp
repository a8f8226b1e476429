#include "discrules/list_arithmetic.h"

#include "byteorder/little_endian.h"

namespace vellisk::discrules {

namespace {

constexpr size_t kCheckStride = 512;

// XA, STR and XAS are what disc.ctl writes as XASource. BSS, ITP, VBS and EMS are not: their
// files are written as Form 1 data, and an entry that marks Form 1 data as a stream sends the
// game to read data sectors as stream sectors.
constexpr std::string_view kStreamExtensions[] = {"XA", "XAS", "STR"};

} // namespace

TableEntry EntryOf(int32_t length, int32_t startSector, uint8_t check) {
  TableEntry entry;
  entry.length = uint32_t(length);
  entry.sector = length != 0 ? uint32_t(startSector) & kEntrySectorMask : 0;
  entry.check = check;
  return entry;
}

void PutEntry(uint8_t* bytes, const TableEntry& entry) {
  byteorder::PutLittle32(bytes, entry.length);
  byteorder::PutLittle24(bytes + 4, entry.sector & kEntrySectorMask);
  bytes[7] = entry.check;
}

uint8_t CheckByteOf(const unsigned char* data, size_t size) {
  return CheckByteOfPiece(data, size, 0);
}

uint8_t CheckByteOfPiece(const unsigned char* data, size_t size, uint64_t offset) {
  uint8_t check = 0;
  for (size_t at = size_t((kCheckStride - offset % kCheckStride) % kCheckStride); at < size;
       at += kCheckStride)
    check ^= data[at];
  return check;
}

bool IsStreamExtension(std::string_view extension) {
  for (const std::string_view stream : kStreamExtensions)
    if (extension == stream) return true;
  return false;
}

bool IsStreamName(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  return dot != std::string_view::npos && IsStreamExtension(name.substr(dot + 1));
}

} // namespace vellisk::discrules
