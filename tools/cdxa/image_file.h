// disc.img, the image that buildcd writes and stripiso reads: a 64-byte header, zeros up to the
// offset that the header names, then the data track's raw 2352-byte sectors from sector 0 on.
// A disc with audio tracks has a version 2 header, followed at byte 64 by its track list; their
// frames follow the data track in the file, each track's pregap, frames and postgap in turn.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellisk::cdxa {

constexpr char kImageMagic[8] = {'V', 'L', 'S', 'K', 'C', 'D', 'X', 'A'};
constexpr uint32_t kImageVersion = 1;           // a disc of one data track
constexpr uint32_t kImageVersionWithTracks = 2; // the track list follows the header
constexpr size_t kImageTrackRecordSize = 16;
constexpr size_t kMaxAudioTracks = 98; // track numbers run to 99, the data track is the first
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

// An audio track as disc.img holds it: its pregap (INDEX 00), its frames from INDEX 01 on and its
// postgap, all in the file, one after the other. At byte 64 of a version 2 image: the count of
// tracks (4 bytes), then per track its pregap, frames and postgap and 4 reserved bytes.
struct ImageTrack {
  uint32_t pregapSectors = 0;
  uint32_t sectors = 0;
  uint32_t postgapSectors = 0;
  uint32_t total() const { return pregapSectors + sectors + postgapSectors; }
};

struct ImageFacts {
  uint32_t dataOffset = kImageDataOffset; // where sector 0 begins in the file
  uint32_t sectorCount = 0;
  uint32_t volumeSectors = 0;
  uint32_t pauseSectors = 150;
  uint32_t leadInSectors = 0;
  uint32_t leadOutSectors = 0;
  Region region = Region::Japan;
  std::string catalog; // empty or 13 digits
  std::vector<ImageTrack> audioTracks; // after the data track, in track order (tracks 2 on)

  // Every sector of every track in the file, the data track's first.
  uint64_t fileSectors() const {
    uint64_t sectors = sectorCount;
    for (const ImageTrack& track : audioTracks) sectors += track.total();
    return sectors;
  }
};

// The header (version 1 without audio tracks, so that such an image stays as it was) and, for
// version 2, the track list behind it: what goes before the zeros up to sector 0.
std::array<uint8_t, kImageHeaderSize> EncodeImageHeader(const ImageFacts& facts);
std::vector<uint8_t> EncodeImageHead(const ImageFacts& facts);

// Reads a header of version 1 or 2 (`bytes` then holds its track list too); on failure says what
// is wrong in `problem`. A header that counts no sectors, whose catalog is neither zeros nor 13
// digits, or whose track list does not fit before sector 0, is refused.
std::optional<ImageFacts> DecodeImageHeader(const uint8_t* bytes, size_t size,
                                            std::string& problem);

const char* RegionOption(Region region); // "-zjp", "-zus", "-zeu"

} // namespace vellisk::cdxa
