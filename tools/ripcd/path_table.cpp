/*
 * Walks the path table's records in order, builds each folder's path from its parent's number, and
 * lists the folders whose extent no directory of the volume has. The descriptor gives the table's
 * size and sector, which are checked before the buffer is made. A record that cannot be read ends
 * the walk with a problem text, and the folders found before it are kept.
 */
#include "tools/ripcd/path_table.h"

#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"

#include <algorithm>
#include <set>

namespace vellisk::ripcd {

namespace {

constexpr uint32_t kLargestTable = 1 << 20; // far beyond the 64 KiB a table of 8.3 names needs
constexpr size_t kTableSize = 132;          // in the descriptor: both byte orders
constexpr size_t kTypeLTable = 140;         // in the descriptor: little-endian

} // namespace

PathTableFolders FoldersOnlyInPathTable(const DiscImage& image, const RippedVolume& volume) {
  PathTableFolders folders;
  uint8_t descriptor[cdxa::kLogicalBlockSize];
  image.ReadBlocks(cdxa::kVolumeDescriptorSector, 1, descriptor);
  const uint32_t size = cdxa::GetLittle32(descriptor + kTableSize);
  const uint32_t sector = cdxa::GetLittle32(descriptor + kTypeLTable);
  const uint32_t blocks = cdxa::BlocksFor(size);
  if (size == 0) return folders;
  // The sum is taken in 64 bits: in 32, a sector near the top of the range would wrap round and
  // pass.
  if (size > kLargestTable || sector < cdxa::kVolumeDescriptorSector ||
      uint64_t(sector) + blocks > image.facts().sectors) {
    folders.problem = "its " + std::to_string(size) + " bytes at sector " +
                      std::to_string(sector) + " lie outside the track";
    return folders;
  }
  std::vector<uint8_t> table(size_t(blocks) * cdxa::kLogicalBlockSize);
  image.ReadBlocks(sector, blocks, table.data());

  std::set<uint32_t> reached;
  for (const VolumeEntry& entry : volume.entries)
    if (entry.isDirectory) reached.insert(entry.extent);
  std::vector<std::string> paths; // of each record, "" for the root
  for (size_t at = 0; at + 8 <= size;) {
    const size_t nameLength = table[at];
    const uint32_t extent = cdxa::GetLittle32(&table[at + 2]);
    const size_t parent = size_t(table[at + 6] | table[at + 7] << 8);
    // Parents count from 1 and must stand before their children; the max lets the first record,
    // read while paths is empty, name itself as parent 1.
    if (nameLength == 0 || at + 8 + nameLength > size || parent == 0 ||
        parent > std::max<size_t>(paths.size(), 1)) {
      folders.problem = "its record at byte " + std::to_string(at) + " cannot be read";
      return folders;
    }
    const std::string name(reinterpret_cast<const char*>(&table[at + 8]), nameLength);
    const std::string path =
        paths.empty() ? std::string()
                      : (paths[parent - 1].empty() ? name : paths[parent - 1] + "\\" + name);
    paths.push_back(path);
    if (!reached.count(extent))
      folders.unreached.push_back("\\" + path + " (sector " + std::to_string(extent) + ")");
    // A record's length is even: a name of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + nameLength + nameLength % 2;
  }
  return folders;
}

} // namespace vellisk::ripcd
