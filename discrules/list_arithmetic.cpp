#include "discrules/list_arithmetic.h"

#include "byteorder/little_endian.h"

#include <optional>

namespace vellisk::discrules {

namespace {

constexpr size_t kCheckStride = 512;

// The extensions whose table entries carry kStreamCheckByte: the table writer's list.
constexpr std::string_view kTableStreamExtensions[] = {"XA",  "XAS", "STR", "BSS",
                                                       "ITP", "VBS", "EMS"};
// The extensions that disc.ctl writes as XASource, in the order the walk compares them. BSS, ITP,
// VBS and EMS are not among them: disc.ctl writes those files as Form 1 data.
constexpr std::string_view kXaSourceExtensions[] = {"XA", "STR", "XAS"};

template <size_t N> bool OneOf(const std::string_view (&extensions)[N], std::string_view extension) {
  for (const std::string_view listed : extensions)
    if (extension == listed) return true;
  return false;
}

// The part after the last dot; nothing when the name has no dot.
std::optional<std::string_view> ExtensionOfName(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  return name.substr(dot + 1);
}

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

bool IsTableStreamExtension(std::string_view extension) {
  return OneOf(kTableStreamExtensions, extension);
}

bool IsTableStreamName(std::string_view name) {
  const std::optional<std::string_view> extension = ExtensionOfName(name);
  return extension && IsTableStreamExtension(*extension);
}

bool IsXaSourceExtension(std::string_view extension) {
  return OneOf(kXaSourceExtensions, extension);
}

bool IsXaSourceName(std::string_view name) {
  const std::optional<std::string_view> extension = ExtensionOfName(name);
  return extension && IsXaSourceExtension(*extension);
}

} // namespace vellisk::discrules
