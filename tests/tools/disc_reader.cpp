/*
 * Parses a raw disc image held in memory, finding its structures by byte offset from the
 * descriptor in sector 16. List checks the descriptor's marks, then walks the directory tree from
 * the root record into cache_. Find fills and searches that same cache, so the pointer it returns
 * lives no longer than the RawDisc. PathTable, ReadFile and ReadStream work without the cache and
 * rely on the caller for sector numbers that lie inside the image.
 */
#include "tests/tools/disc_reader.h"

#include <algorithm>
#include <cstring>

namespace vellisk::testing {

uint32_t Little32(const uint8_t* at) {
  // The top byte is widened first, because 0x80 or more shifted by 24 would not fit the int it is
  // promoted to.
  return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24;
}
uint32_t Big32(const uint8_t* at) {
  return uint32_t(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
}

RawDisc::RawDisc(std::vector<uint8_t> image) : image_(std::move(image)) {}

uint32_t RawDisc::VolumeSectors() const { return Little32(Descriptor() + 80); }

std::vector<DiscEntry> RawDisc::List() const {
  if (!cache_.empty()) return cache_;
  // Sectors 16 and 17 must both exist before the descriptor is read; a shorter image lists as
  // empty.
  if (sectors() <= 17) return {};
  const uint8_t* pvd = Descriptor();
  if (pvd[0] != 1 || std::memcmp(pvd + 1, "CD001", 5) != 0 ||
      std::memcmp(pvd + 0x400, "CD-XA001", 8) != 0)
    return {};
  const uint8_t* root = pvd + 156;
  ListDirectory(Little32(root + 2), Little32(root + 10), "", cache_);
  return cache_;
}

const DiscEntry* RawDisc::Find(const std::string& path) const {
  List();
  for (const auto& entry : cache_)
    if (entry.path == path) return &entry;
  return nullptr;
}

void RawDisc::ListDirectory(uint32_t extent, uint32_t size, const std::string& prefix,
                            std::vector<DiscEntry>& out) const {
  for (uint32_t block = 0; block < size / 2048; ++block) {
    if (extent + block >= sectors()) return;
    const uint8_t* data = UserData(extent + block);
    size_t at = 0;
    // A zero length byte ends the records of this block, not of the directory: the outer loop goes
    // on with the next 2048 bytes.
    while (at < 2048 && data[at] != 0) {
      const uint8_t* record = data + at;
      const uint8_t nameLength = record[32];
      std::string name(reinterpret_cast<const char*>(record + 33), nameLength);
      at += record[0];
      if (name == std::string(1, '\0') || name == std::string(1, '\1')) continue;
      DiscEntry entry;
      entry.isDirectory = record[25] & 0x02;
      entry.path = prefix + "/" + name.substr(0, name.find(';'));
      entry.start = Little32(record + 2);
      entry.size = Little32(record + 10);
      entry.flags = record[25];
      // The XA field starts at an even offset: an 8-byte name ends at 33 + 8 = 41 and takes a pad
      // byte, so the field is at 42, while a 1-byte name puts it at 34.
      const uint8_t* xa = record + 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
      if (xa + 14 <= record + record[0] && xa[6] == 'X' && xa[7] == 'A') {
        entry.xaAttributes = uint16_t(xa[4] << 8 | xa[5]);
        entry.xaFileNumber = xa[8];
      }
      out.push_back(entry);
      if (entry.isDirectory) ListDirectory(entry.start, entry.size, entry.path, out);
    }
  }
}

std::vector<PathTableEntry> RawDisc::PathTable(uint32_t sector, bool bigEndian) const {
  const uint32_t size = Little32(Descriptor() + 132);
  std::vector<uint8_t> bytes;
  for (uint32_t block = 0; block * 2048 < size; ++block)
    bytes.insert(bytes.end(), UserData(sector + block), UserData(sector + block) + 2048);
  std::vector<PathTableEntry> table;
  for (size_t at = 0; at < size;) {
    const uint8_t length = bytes[at];
    PathTableEntry entry;
    entry.extent = bigEndian ? Big32(&bytes[at + 2]) : Little32(&bytes[at + 2]);
    entry.parent = bigEndian ? uint16_t(bytes[at + 6] << 8 | bytes[at + 7])
                             : uint16_t(bytes[at + 6] | bytes[at + 7] << 8);
    entry.name.assign(reinterpret_cast<const char*>(&bytes[at + 8]), length);
    if (entry.name == std::string(1, '\0')) entry.name.clear();
    table.push_back(entry);
    // Entries are padded to an even length: a 5-letter name takes 8 + 5 + 1 = 14 bytes.
    at += 8 + length + length % 2;
  }
  return table;
}

std::vector<uint8_t> RawDisc::ReadFile(const DiscEntry& entry) const {
  std::vector<uint8_t> bytes;
  for (uint32_t block = 0; bytes.size() < entry.size; ++block) {
    const size_t take = std::min<size_t>(2048, entry.size - bytes.size());
    bytes.insert(bytes.end(), UserData(entry.start + block), UserData(entry.start + block) + take);
  }
  return bytes;
}

std::vector<uint8_t> RawDisc::ReadStream(uint32_t start, uint32_t count) const {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < count; ++i)
    bytes.insert(bytes.end(), Sector(start + i) + 16, Sector(start + i) + 2352);
  return bytes;
}

} // namespace vellisk::testing
