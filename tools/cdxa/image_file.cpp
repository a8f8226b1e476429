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
  PutLittle32(record.version, kImageVersion);
  PutLittle32(record.headerSize, facts.dataOffset);
  PutLittle32(record.sectorSize, uint32_t(kRawSectorSize));
  PutLittle32(record.sectorCount, facts.sectorCount);
  PutLittle32(record.volumeSectors, facts.volumeSectors);
  PutLittle32(record.pauseSectors, facts.pauseSectors);
  PutLittle32(record.leadInSectors, facts.leadInSectors);
  PutLittle32(record.leadOutSectors, facts.leadOutSectors);
  PutLittle32(record.region, uint32_t(facts.region));
  std::memcpy(record.catalog, facts.catalog.data(),
              facts.catalog.size() < 13 ? facts.catalog.size() : 13);
  std::array<uint8_t, kImageHeaderSize> bytes{};
  std::memcpy(bytes.data(), &record, sizeof(record));
  return bytes;
}

std::optional<ImageFacts> DecodeImageHeader(const uint8_t* bytes, size_t size,
                                            std::string& problem) {
  if (size < kImageHeaderSize || std::memcmp(bytes, kImageMagic, sizeof(kImageMagic)) != 0) {
    problem = "not an image of buildcd";
    return std::nullopt;
  }
  ImageHeaderRecord record;
  std::memcpy(&record, bytes, sizeof(record));
  const uint32_t dataOffset = GetLittle32(record.headerSize);
  if (GetLittle32(record.version) != kImageVersion || dataOffset < kImageHeaderSize ||
      dataOffset > kLargestDataOffset) {
    problem = "an image of another buildcd version";
    return std::nullopt;
  }
  if (GetLittle32(record.sectorSize) != kRawSectorSize) {
    problem = "sectors are not 2352 bytes";
    return std::nullopt;
  }
  const uint32_t region = GetLittle32(record.region);
  if (region > 2) {
    problem = "unknown region";
    return std::nullopt;
  }
  if (GetLittle32(record.sectorCount) == 0) {
    problem = "the header counts no sectors";
    return std::nullopt;
  }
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
  return facts;
}

const char* RegionOption(Region region) { return discrules::RegionOf(int32_t(region)).buildOption; }

} // namespace vellisk::cdxa
