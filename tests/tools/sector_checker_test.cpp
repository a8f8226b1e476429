// The checker must be able to say no: each case flips one bit of a sector that it accepts.
#include "tests/tools/sector_checker.h"

#include "tools/cdxa/sector_codes.h"
#include "tools/cdxa/sector_head.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellisk::testing {
namespace {

std::vector<uint8_t> PatternSector(uint32_t sector, bool form2) {
  std::vector<uint8_t> raw(2352);
  cdxa::WriteSectorHead(raw.data(), sector, {1, 2, uint8_t(form2 ? 0x24 : 0x08), 3});
  for (size_t i = 24; i < 2352; ++i) raw[i] = uint8_t(i * 7 + i / 251);
  if (form2)
    cdxa::EncodeForm2(raw.data());
  else
    cdxa::EncodeForm1(raw.data());
  return raw;
}

// Written by hand: zero sub-header and data have an EDC and parity of zero, since the codes are
// linear and the header takes no part in them.
TEST(SectorChecker, AcceptsAZeroSectorBuiltByHand) {
  std::vector<uint8_t> raw(2352, 0);
  for (int i = 1; i < 11; ++i) raw[size_t(i)] = 0xFF;
  raw[12] = 0x00;
  raw[13] = 0x02; // 00:02:00 is sector 0
  raw[14] = 0x00;
  raw[15] = 2;
  EXPECT_EQ(CheckSector(raw.data(), 0), SectorVerdict::Good);
  raw[13] = 0x03;
  EXPECT_EQ(CheckSector(raw.data(), 0), SectorVerdict::BadAddress);
}

TEST(SectorChecker, FindsOneFlippedBitAnywhereInAForm1Sector) {
  struct Case {
    size_t offset;
    SectorVerdict verdict;
  };
  const Case cases[] = {
      {0, SectorVerdict::BadSync},           {6, SectorVerdict::BadSync},
      {11, SectorVerdict::BadSync},          {12, SectorVerdict::BadAddress},
      {14, SectorVerdict::BadAddress},       {15, SectorVerdict::BadMode},
      {16, SectorVerdict::SubheadersDiffer}, {23, SectorVerdict::SubheadersDiffer},
      {24, SectorVerdict::BadEdc},           {1100, SectorVerdict::BadEdc},
      {2071, SectorVerdict::BadEdc},         {2072, SectorVerdict::BadEdc},
      {2075, SectorVerdict::BadEdc},         {2076, SectorVerdict::BadEcc},
      {2247, SectorVerdict::BadEcc},         {2248, SectorVerdict::BadEcc},
      {2351, SectorVerdict::BadEcc},
  };
  const auto good = PatternSector(4567, false);
  ASSERT_EQ(CheckSector(good.data(), 4567), SectorVerdict::Good);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    auto raw = good;
    raw[c.offset] ^= 0x10;
    EXPECT_EQ(CheckSector(raw.data(), 4567), c.verdict)
        << VerdictName(CheckSector(raw.data(), 4567));
  }
}

// The parity alone, apart from the EDC that would catch these first.
TEST(SectorChecker, ParityCatchesAFlippedByteOfTheProtectedBytes) {
  const auto good = PatternSector(77, false);
  ASSERT_TRUE(EccHolds(good.data()));
  for (size_t offset : {16u, 24u, 700u, 2071u, 2075u, 2150u, 2300u}) {
    SCOPED_TRACE(offset);
    auto raw = good;
    raw[offset] ^= 0x80;
    EXPECT_FALSE(EccHolds(raw.data()));
  }
  auto header = good;
  header[13] ^= 0x01; // the header is outside the Mode 2 parity
  EXPECT_TRUE(EccHolds(header.data()));
}

TEST(SectorChecker, Form2EdcIsCheckedUnlessItIsZero) {
  const auto good = PatternSector(300, true);
  ASSERT_EQ(CheckSector(good.data(), 300), SectorVerdict::Good);
  for (size_t offset : {16u, 24u, 2347u, 2348u, 2351u}) {
    SCOPED_TRACE(offset);
    auto raw = good;
    raw[offset] ^= 0x01;
    if (offset == 16) raw[20] ^= 0x01; // keep the copies equal
    EXPECT_EQ(CheckSector(raw.data(), 300), SectorVerdict::BadEdc);
  }
  auto none = good;
  std::fill(none.begin() + 2348, none.end(), 0);
  EXPECT_EQ(CheckSector(none.data(), 300), SectorVerdict::Form2NoEdc);
}

} // namespace
} // namespace vellisk::testing
