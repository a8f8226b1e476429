// What buildcd writes at each sector, against the independent sector checker: every kind made over
// a patterned sector holds its codes, carries the sub-header it should, and keeps or clears the
// data as it should; and a sector judged against the statement is told apart from one byte off.
#include "tools/cdxa/built_sectors.h"

#include "tests/tools/sector_checker.h"
#include "tools/cdxa/iso9660_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vellisk::cdxa {
namespace {

using testing::CheckSector;
using testing::SectorVerdict;

constexpr uint32_t kSector = 4321;

// A sector of bytes that show where each came from, its sub-header `head` (both copies).
std::vector<uint8_t> Patterned(const uint8_t (&head)[4]) {
  std::vector<uint8_t> raw(kRawSectorSize);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 13 + i / 241 + 1);
  for (size_t i = 0; i < 8; ++i) raw[kSubheaderOffset + i] = head[i % 4];
  return raw;
}

TEST(BuiltSectors, EachKindIsMadeWithItsSubheaderDataAndCodes) {
  struct Case {
    const char* what;
    BuiltSector built;
    uint8_t given[4];       // the sub-header the sector holds before it is made
    SectorCode code;        // what MakeSector leaves to be computed
    uint8_t subheader[4];   // the sub-header written
    size_t dataKept;        // bytes of data from 24 on that stay as given; the rest up to the
                            // data's end are zero
    SectorVerdict verdict;
  };
  const Case cases[] = {
      {"empty", kEmptySector, {5, 6, 0x08, 7}, SectorCode::Form2, {0, 0, 0x20, 0}, 0,
       SectorVerdict::Good},
      {"descriptor", kDescriptorSector, {5, 6, 0x20, 7}, SectorCode::Form1, {0, 0, 0x09, 0},
       kForm1DataSize, SectorVerdict::Good},
      {"terminator", kTerminatorSector, {5, 6, 0x20, 7}, SectorCode::Form1, {0, 0, 0x89, 0},
       kForm1DataSize, SectorVerdict::Good},
      {"a part's sector", PartSector(false), {5, 6, 0x20, 7}, SectorCode::Form1,
       {0, 0, 0x08, 0}, kForm1DataSize, SectorVerdict::Good},
      {"a part's last sector", PartSector(true), {5, 6, 0x20, 7}, SectorCode::Form1,
       {0, 0, 0x89, 0}, kForm1DataSize, SectorVerdict::Good},
      {"an audio file's last sector of 100 bytes", PartSector(true, kSubmodeAudio, 100),
       {5, 6, 0x20, 7}, SectorCode::Form1, {0, 0, 0x85, 0}, 100, SectorVerdict::Good},
      {"a stream's Form 1 sector", kStreamSector, {1, 2, 0x48, 3}, SectorCode::Form1,
       {1, 2, 0x48, 3}, kForm1DataSize, SectorVerdict::Good},
      {"a stream's Form 2 sector", kStreamSector, {1, 2, 0x64, 3}, SectorCode::Form2,
       {1, 2, 0x64, 3}, kForm2DataSize, SectorVerdict::Good},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> given = Patterned(c.given);
    std::vector<uint8_t> raw = given;
    const SectorCode code = MakeSector(raw.data(), kSector, c.built);
    EXPECT_EQ(code, c.code);
    EncodeSector(raw.data(), code);
    EXPECT_EQ(CheckSector(raw.data(), kSector), c.verdict);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(raw[kSubheaderOffset + i], c.subheader[i % 4]) << i;
    const size_t dataEnd =
        code == SectorCode::Form1 ? kUserDataOffset + kForm1DataSize : kForm2EdcOffset;
    for (size_t i = kUserDataOffset; i < dataEnd; ++i)
      ASSERT_EQ(raw[i], i < kUserDataOffset + c.dataKept ? given[i] : 0) << "byte " << i;
  }
}

// A Form 2 stream sector whose EDC is zero keeps it; a given system area sector keeps everything
// after its address.
TEST(BuiltSectors, WhatIsGivenStaysAsGiven) {
  std::vector<uint8_t> stream = Patterned({1, 2, 0x64, 3});
  for (size_t i = kForm2EdcOffset; i < kRawSectorSize; ++i) stream[i] = 0;
  const std::vector<uint8_t> zeroEdc = stream;
  EXPECT_EQ(MakeSector(stream.data(), kSector, kStreamSector), SectorCode::None);
  EXPECT_EQ(CheckSector(stream.data(), kSector), SectorVerdict::Form2NoEdc);
  EXPECT_TRUE(std::equal(stream.begin() + kSubheaderOffset, stream.end(),
                         zeroEdc.begin() + kSubheaderOffset));

  std::vector<uint8_t> given = Patterned({9, 8, 0x48, 7});
  const std::vector<uint8_t> before = given;
  EXPECT_EQ(MakeSector(given.data(), kSector, kGivenSector), SectorCode::None);
  EXPECT_TRUE(std::equal(given.begin() + kSubheaderOffset, given.end(),
                         before.begin() + kSubheaderOffset));
  EXPECT_EQ(CheckSector(given.data(), kSector), SectorVerdict::BadEdc); // its codes as given
}

TEST(BuiltSectors, TheSystemAreaByItsSize) {
  for (uint32_t n = 0; n < kSystemAreaSectors; ++n) {
    SCOPED_TRACE(n);
    const BuiltSector xa = SystemAreaSector(kSystemAreaXaBytes, n);
    EXPECT_EQ(xa.kind, n < kSystemAreaXaSectors ? BuiltKind::Given : BuiltKind::Empty);
    const BuiltSector blocks = SystemAreaSector(kSystemAreaBlockBytes, n);
    EXPECT_EQ(blocks.kind, BuiltKind::Form1);
    EXPECT_EQ(blocks.submode, kSubmodeData);
    EXPECT_EQ(SystemAreaSector(0, n).kind, BuiltKind::Empty);
  }
}

// A part's runs as both programs plan them: a file's last sector holds what its bytes leave it
// (none when its sectors outnumber its bytes), a stream's padding is what its 2336-byte sectors
// leave of its extent.
TEST(BuiltSectors, TheRunsOfFilesAndStreams) {
  struct Case {
    uint64_t size;
    uint32_t sectors;
    uint16_t lastBytes;
  };
  const Case files[] = {{1, 1, 1},          {2048, 1, 2048}, {2049, 2, 1},
                        {4096, 2, 2048},    {0, 1, 0},       {2048, 2, 0},
                        {100000, 49, 1696}};
  for (const Case& c : files) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in " + std::to_string(c.sectors));
    const BuiltRun run = SourceFileRun(c.size, c.sectors, kSubmodeVideo);
    EXPECT_EQ(run.count, c.sectors);
    EXPECT_EQ(run.each.submode, kSubmodeVideo);
    EXPECT_EQ(run.each.dataBytes, kForm1DataSize);
    EXPECT_EQ(run.last.submode, kSubmodeVideo | kSubmodeEnds);
    EXPECT_EQ(run.last.dataBytes, c.lastBytes);
    EXPECT_EQ(run.At(c.sectors - 1).dataBytes, c.lastBytes);
  }
  struct Stream {
    uint32_t streamSectors, sectors, stream, padding;
  };
  for (const Stream& c : {Stream{10, 12, 10, 2}, Stream{12, 12, 12, 0}, Stream{15, 12, 12, 0},
                          Stream{0, 3, 0, 3}}) {
    SCOPED_TRACE(std::to_string(c.streamSectors) + " of " + std::to_string(c.sectors));
    EXPECT_EQ(StreamRun(c.streamSectors, c.sectors).count, c.stream);
    EXPECT_EQ(StreamPaddingRun(c.streamSectors, c.sectors).count, c.padding);
    EXPECT_EQ(StreamPaddingRun(c.streamSectors, c.sectors).last.kind, BuiltKind::Empty);
  }
}

// What ripcd's audit asks: a sector made by the statement is as built, and one byte off anywhere
// the statement decides (a byte past a file's end, a sub-header bit, an EDC, an empty sector's
// data) is not.
TEST(BuiltSectors, IsBuiltAsTellsAMadeSectorFromOneByteOff) {
  struct Case {
    const char* what;
    BuiltSector built;
    uint8_t given[4];
    size_t changed; // the byte changed after the sector was made
  };
  const Case cases[] = {
      {"a byte past a file's end", PartSector(true, kSubmodeData, 300), {0, 0, 0x89, 0},
       kUserDataOffset + 300},
      {"the end of record bit of a file's last sector", PartSector(true), {0, 0, 0x89, 0},
       kSubheaderOffset + 2},
      {"a Form 1 EDC", PartSector(false), {0, 0, 0x08, 0}, kForm1EdcOffset},
      {"the parity", kDescriptorSector, {0, 0, 0x09, 0}, kRawSectorSize - 1},
      {"an empty sector's data", kEmptySector, {0, 0, 0x20, 0}, kUserDataOffset + 1000},
      {"a stream's Form 2 EDC", kStreamSector, {1, 1, 0x64, 0}, kForm2EdcOffset},
      {"a stream's channel, in one copy", kStreamSector, {1, 1, 0x64, 0}, kSubheaderOffset + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> raw = Patterned(c.given);
    EncodeSector(raw.data(), MakeSector(raw.data(), kSector, c.built));
    EXPECT_TRUE(IsBuiltAs(raw.data(), kSector, c.built));
    EXPECT_FALSE(IsBuiltAs(raw.data(), kSector + 1, c.built)); // the address is the sector's
    raw[c.changed] ^= 0x40;
    EXPECT_FALSE(IsBuiltAs(raw.data(), kSector, c.built));
  }
}

} // namespace
} // namespace vellisk::cdxa
