// Reads back a raw image of 2352-byte sectors as a test sees it: the volume descriptor, the path
// tables and the directory records, parsed from their byte offsets with no code of the writer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vellisk::testing {

struct DiscEntry {
  std::string path; // "/MOVIE/INTRO.STR", without the ";1"
  bool isDirectory = false;
  uint32_t start = 0;
  uint32_t size = 0;
  uint8_t flags = 0;
  uint16_t xaAttributes = 0;
  uint8_t xaFileNumber = 0;
};

struct PathTableEntry {
  std::string name; // "" for the root
  uint32_t extent = 0;
  uint16_t parent = 0;
};

class RawDisc {
public:
  explicit RawDisc(std::vector<uint8_t> image);

  uint32_t sectors() const { return uint32_t(image_.size() / 2352); }
  const uint8_t* Sector(uint32_t sector) const { return image_.data() + size_t(sector) * 2352; }
  const uint8_t* UserData(uint32_t sector) const { return Sector(sector) + 24; }

  // Sector 16's user data: the primary volume descriptor.
  const uint8_t* Descriptor() const { return UserData(16); }
  uint32_t VolumeSectors() const;

  // Every entry below the root, depth first in record order. Empty when the descriptor is wrong.
  std::vector<DiscEntry> List() const;
  const DiscEntry* Find(const std::string& path) const;

  // The path table at a sector, read as little-endian (L) or big-endian (M).
  std::vector<PathTableEntry> PathTable(uint32_t sector, bool bigEndian) const;

  // A Form 1 file's bytes; a stream's 2336-byte sectors (sub-header on).
  std::vector<uint8_t> ReadFile(const DiscEntry& entry) const;
  std::vector<uint8_t> ReadStream(uint32_t start, uint32_t sectors) const;

private:
  void ListDirectory(uint32_t extent, uint32_t size, const std::string& prefix,
                     std::vector<DiscEntry>& out) const;

  std::vector<uint8_t> image_;
  mutable std::vector<DiscEntry> cache_;
};

uint32_t Little32(const uint8_t* at);
uint32_t Big32(const uint8_t* at);

} // namespace vellisk::testing
