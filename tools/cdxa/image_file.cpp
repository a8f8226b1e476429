/*
 * Converts between ImageFacts and the bytes at the front of disc.img. Encoding starts with the
 * fixed 64-byte header and, when there are audio tracks, appends their list; the version number
 * tells a reader which of the two it has. Decoding checks the header's fields before it fills
 * ImageFacts, then reads the track list, whose limits depend on the data offset and sector count
 * already accepted. A refusal leaves its reason in `problem` and returns no facts.
 */
#include "tools/cdxa/image_file.h"

#include "discrules/regions.h"
#include "tools/cdxa/iso9660_records.h"
#include "tools/cdxa/sector_format.h"

#include <algorithm>
#include <cstring>

namespace vellisk::cdxa {

std::array<uint8_t, kImageHeaderSize> EncodeImageHeader(const ImageFacts& facts) {
  ImageHeaderRecord record{};
  std::memcpy(record.magic, kImageMagic, sizeof(record.magic));
  PutLittle32(record.version,
              facts.audioTracks.empty() ? kImageVersion : kImageVersionWithTracks);
  // The field holds where sector 0 begins, 4096 by default, not the 64 bytes of this record.
  PutLittle32(record.headerSize, facts.dataOffset);
  PutLittle32(record.sectorSize, uint32_t(kRawSectorSize));
  PutLittle32(record.sectorCount, facts.sectorCount);
  PutLittle32(record.volumeSectors, facts.volumeSectors);
  PutLittle32(record.pauseSectors, facts.pauseSectors);
  PutLittle32(record.leadInSectors, facts.leadInSectors);
  PutLittle32(record.leadOutSectors, facts.leadOutSectors);
  PutLittle32(record.region, uint32_t(facts.region));
  // At most 13 characters are copied, without a terminator. An empty catalog leaves the zeros in
  // place, which DecodeImageHeader reads back as no catalog.
  std::memcpy(record.catalog, facts.catalog.data(),
              facts.catalog.size() < 13 ? facts.catalog.size() : 13);
  std::array<uint8_t, kImageHeaderSize> bytes{};
  std::memcpy(bytes.data(), &record, sizeof(record));
  return bytes;
}

std::vector<uint8_t> EncodeImageHead(const ImageFacts& facts) {
  const auto header = EncodeImageHeader(facts);
  std::vector<uint8_t> head(header.begin(), header.end());
  if (facts.audioTracks.empty()) return head;
  // Two tracks make 64 + 4 + 2 * 16 = 100 bytes. The added bytes are zero, so the 4 reserved bytes
  // that end each track record need no write of their own.
  head.resize(kImageHeaderSize + 4 + facts.audioTracks.size() * kImageTrackRecordSize);
  uint8_t* at = head.data() + kImageHeaderSize;
  PutLittle32(at, uint32_t(facts.audioTracks.size()));
  at += 4;
  for (const ImageTrack& track : facts.audioTracks) {
    PutLittle32(at, track.pregapSectors);
    PutLittle32(at + 4, track.sectors);
    PutLittle32(at + 8, track.postgapSectors);
    at += kImageTrackRecordSize;
  }
  return head;
}

namespace {

// The track list of a version 2 header; false, with the problem, when it cannot be read.
bool DecodeTracks(const uint8_t* bytes, size_t size, uint32_t dataOffset, ImageFacts& facts,
                  std::string& problem) {
  if (size < kImageHeaderSize + 4) {
    problem = "the header's track list is cut short";
    return false;
  }
  const uint32_t count = GetLittle32(bytes + kImageHeaderSize);
  // Worked out in 64 bits so that a huge count cannot wrap round to a small end. The full 98
  // tracks end at 64 + 4 + 98 * 16 = 1636, well before the usual offset of 4096.
  const uint64_t end = kImageHeaderSize + 4 + uint64_t(count) * kImageTrackRecordSize;
  if (count == 0 || count > kMaxAudioTracks || end > dataOffset) {
    problem = "the header lists " + std::to_string(count) +
              " audio tracks; 1 to 98 fit before sector 0";
    return false;
  }
  // The list is plausible but the caller passed too few bytes to hold it; checked before any
  // record is read.
  if (end > size) {
    problem = "the header's track list is cut short";
    return false;
  }
  // Starts from the data track, since all tracks share the disc's address range. The sum is 64-bit
  // because three 32-bit lengths from the file could overflow a 32-bit one and slip under the
  // limit.
  uint64_t sectors = facts.sectorCount;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = bytes + kImageHeaderSize + 4 + size_t(i) * kImageTrackRecordSize;
    ImageTrack track;
    track.pregapSectors = GetLittle32(record);
    track.sectors = GetLittle32(record + 4);
    track.postgapSectors = GetLittle32(record + 8);
    sectors += uint64_t(track.pregapSectors) + track.sectors + track.postgapSectors;
    if (track.sectors == 0 || sectors > kAddressableSectors) {
      // The data track is track 1, so the entry at index 0 is reported as track 2.
      problem = "audio track " + std::to_string(i + 2) +
                (track.sectors == 0 ? " has no frames" : " ends past what a disc addresses");
      return false;
    }
    facts.audioTracks.push_back(track);
  }
  return true;
}

} // namespace

std::optional<ImageFacts> DecodeImageHeader(const uint8_t* bytes, size_t size,
                                            std::string& problem) {
  // The size test comes first: the comparison and the copy of the record below both rely on 64
  // readable bytes.
  if (size < kImageHeaderSize || std::memcmp(bytes, kImageMagic, sizeof(kImageMagic)) != 0) {
    problem = "not an image of buildcd";
    return std::nullopt;
  }
  ImageHeaderRecord record;
  std::memcpy(&record, bytes, sizeof(record));
  const uint32_t dataOffset = GetLittle32(record.headerSize);
  const uint32_t version = GetLittle32(record.version);
  if ((version != kImageVersion && version != kImageVersionWithTracks) ||
      dataOffset < kImageHeaderSize ||
      dataOffset > kLargestDataOffset) {
    problem = "an image of another buildcd version";
    return std::nullopt;
  }
  if (GetLittle32(record.sectorSize) != kRawSectorSize) {
    problem = "sectors are not 2352 bytes";
    return std::nullopt;
  }
  const uint32_t region = GetLittle32(record.region);
  // Keeps the cast to Region below within its three values, which also serve as table indexes in
  // RegionOption.
  if (region > 2) {
    problem = "unknown region";
    return std::nullopt;
  }
  if (GetLittle32(record.sectorCount) == 0) {
    problem = "the header counts no sectors";
    return std::nullopt;
  }
  // Either all 13 bytes are zero or all are digits. A shorter number followed by zeros meets
  // neither test and is refused.
  const bool noCatalog =
      std::all_of(record.catalog, record.catalog + 13, [](char c) { return c == 0; });
  const bool digits =
      std::all_of(record.catalog, record.catalog + 13, [](char c) { return c >= '0' && c <= '9'; });
  if (!noCatalog && !digits) {
    problem = "the catalog number in the header is not 13 digits";
    return std::nullopt;
  }
  ImageFacts facts;
  facts.dataOffset = dataOffset;
  facts.sectorCount = GetLittle32(record.sectorCount);
  facts.volumeSectors = GetLittle32(record.volumeSectors);
  facts.pauseSectors = GetLittle32(record.pauseSectors);
  facts.leadInSectors = GetLittle32(record.leadInSectors);
  facts.leadOutSectors = GetLittle32(record.leadOutSectors);
  facts.region = Region(region);
  if (!noCatalog) facts.catalog.assign(record.catalog, 13);
  // Runs last because DecodeTracks adds to facts.sectorCount and appends to facts.audioTracks; if
  // it fails, the partly filled facts are dropped. In a version 1 image, bytes after the header
  // are not looked at.
  if (version == kImageVersionWithTracks && !DecodeTracks(bytes, size, dataOffset, facts, problem))
    return std::nullopt;
  return facts;
}

const char* RegionOption(Region region) { return discrules::RegionOf(int32_t(region)).buildOption; }

} // namespace vellisk::cdxa
