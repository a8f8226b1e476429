// disc.img, the image that buildcd writes and stripiso reads: a 64-byte header, zeros up to the
// offset that the header names, then the data track's raw 2352-byte sectors from sector 0 on.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vellisk::cdxa {

constexpr char kImageMagic[8] = {'V', 'L', 'S', 'K', 'C', 'D', 'X', 'A'};
constexpr uint32_t kImageVersion = 1;
constexpr size_t kImageHeaderSize = 64;
// buildcd puts sector 0 at 4096, a block boundary of every common file system, so that stripiso
// can have the file system share the sectors' blocks with disc.bin instead of copying them.
constexpr uint32_t kImageDataOffset = 4096;
constexpr uint32_t kLargestDataOffset = 1 << 20;

// All numbers little-endian.
struct ImageHeaderRecord {
  char magic[8];
  uint8_t version[4];
  uint8_t headerSize[4];     // where sector 0 begins: 64 to 1 MiB
  uint8_t sectorSize[4];     // 2352
  uint8_t sectorCount[4];    // sectors of the data track in the file
  uint8_t volumeSectors[4];  // of which the ISO9660 volume takes these
  uint8_t pauseSectors[4];   // pause before sector 0 (not in the file)
  uint8_t leadInSectors[4];  // not in the file
  uint8_t leadOutSectors[4]; // not in the file
  uint8_t region[4];         // 0 Japan, 1 North America, 2 Europe: the -z option of buildcd
  char catalog[13];          // the 13 digits of CatalogNumber, or zeros
  uint8_t reserved[7];
};
static_assert(sizeof(ImageHeaderRecord) == kImageHeaderSize, "disc.img header");

// The index of discrules::kRegionTable.
enum class Region : uint32_t { Japan = 0, NorthAmerica = 1, Europe = 2 };

struct ImageFacts {
  uint32_t dataOffset = kImageDataOffset; // where sector 0 begins in the file
  uint32_t sectorCount = 0;
  uint32_t volumeSectors = 0;
  uint32_t pauseSectors = 150;
  uint32_t leadInSectors = 0;
  uint32_t leadOutSectors = 0;
  Region region = Region::Japan;
  std::string catalog; // empty or 13 digits
};

std::array<uint8_t, kImageHeaderSize> EncodeImageHeader(const ImageFacts& facts);

// Reads a header; on failure says what is wrong in `problem`. A header that counts no sectors, or
// whose catalog is neither zeros nor 13 digits, is refused.
std::optional<ImageFacts> DecodeImageHeader(const uint8_t* bytes, size_t size,
                                            std::string& problem);

const char* RegionOption(Region region); // "-zjp", "-zus", "-zeu"

} // namespace vellisk::cdxa
