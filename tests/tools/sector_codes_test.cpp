// The writer's table-driven codes against the checker's bit-by-bit definitions.
#include "tools/cdxa/sector_codes.h"

#include "tests/tools/sector_checker.h"
#include "tools/cdxa/sector_head.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vellisk::testing {
namespace {

TEST(SectorCodes, EdcDividesByThePolynomialAtEveryLength) {
  std::mt19937 random(11);
  std::vector<uint8_t> data(2400);
  for (auto& byte : data) byte = uint8_t(random());
  // Lengths on both sides of 8 and 16 bytes, none at all, and the 2056 and 2332 bytes that
  // CheckSector covers in Form 1 and Form 2.
  for (size_t size : {0u, 1u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 2056u, 2332u, 2400u}) {
    SCOPED_TRACE(size);
    const uint32_t edc = cdxa::ComputeEdc(data.data(), size);
    // EdcHolds divides the stored bytes in order after the data, so the EDC goes least significant
    // byte first.
    uint8_t stored[4] = {uint8_t(edc), uint8_t(edc >> 8), uint8_t(edc >> 16), uint8_t(edc >> 24)};
    EXPECT_TRUE(EdcHolds(data.data(), size, stored));
    // One flipped bit adds a single power of x, which P(x) cannot divide, so the check must fail
    // even for zero bytes of data.
    stored[3] ^= 0x40;
    EXPECT_FALSE(EdcHolds(data.data(), size, stored));
  }
}

TEST(SectorCodes, EncodedSectorsOfRandomContentPassTheChecker) {
  std::mt19937 random(5);
  // With the 150 added to an address, 74 is 00:02:74 and 75 is 00:03:00, so the neighbours
  // straddle a change of second; 329999 is 73:21:74.
  const uint32_t sectors[] = {0, 1, 74, 75, 4499, 4500, 12345, 329999};
  for (int round = 0; round < 40; ++round) {
    const uint32_t sector = sectors[size_t(round) % 8];
    // Steps of 3 and 8 share no factor, so each sector number meets both forms: sector 0 is Form 2
    // in rounds 0 and 24, Form 1 in 8, 16 and 32.
    const bool form2 = round % 3 == 0;
    SCOPED_TRACE(::testing::Message() << "round " << round << " sector " << sector);
    std::vector<uint8_t> raw(2352);
    cdxa::WriteSectorHead(
        raw.data(), sector,
        {uint8_t(random()), uint8_t(random()), uint8_t(form2 ? 0x20 : 0x08), uint8_t(random())});
    for (size_t i = 24; i < 2352; ++i) raw[i] = uint8_t(random());
    if (form2)
      cdxa::EncodeForm2(raw.data());
    else
      cdxa::EncodeForm1(raw.data());
    EXPECT_EQ(CheckSector(raw.data(), sector), SectorVerdict::Good);
  }
}

// Mode 2 takes the header as zero, so a sector moved elsewhere keeps its codes.
TEST(SectorCodes, Form1CodesDoNotDependOnTheAddress) {
  std::vector<uint8_t> a(2352), b(2352);
  for (auto* raw : {&a, &b})
    for (size_t i = 24; i < 2072; ++i) (*raw)[i] = uint8_t(i ^ 0x5A);
  cdxa::WriteSectorHead(a.data(), 16, {0, 0, 0x09, 0});
  cdxa::WriteSectorHead(b.data(), 200000, {0, 0, 0x09, 0});
  cdxa::EncodeForm1(a.data());
  cdxa::EncodeForm1(b.data());
  // Compared from byte 16, since the address in bytes 12 to 14 differs by design.
  EXPECT_TRUE(std::equal(a.begin() + 16, a.end(), b.begin() + 16));
}

// Every implementation this processor runs gives the portable bytes, and passes the checker, for
// sectors of random content and for the EDC of any length (the folding code hands tails of 0 to
// 15 bytes and short inputs to the table code).
TEST(SectorCodes, EveryImplementationGivesThePortableBytes) {
  const std::vector<std::string> paths = cdxa::AvailableCodePaths();
  ASSERT_EQ(paths.front(), "portable");
  std::mt19937 random(23);
  std::vector<uint8_t> data(2400);
  for (auto& byte : data) byte = uint8_t(random());
  std::vector<std::vector<uint8_t>> form1, form2;
  for (int round = 0; round < 12; ++round) {
    std::vector<uint8_t> raw(2352);
    cdxa::WriteSectorHead(raw.data(), uint32_t(round * 977),
                          {uint8_t(random()), 0, 0x08, uint8_t(random())});
    // The fill also covers the code fields, so an encoder that leaves one of their bytes unwritten
    // shows up; round 0 is all ones.
    for (size_t i = 24; i < 2352; ++i) raw[i] = round == 0 ? 0xFF : uint8_t(random());
    form1.push_back(raw);
    // The form bit goes into both sub-header copies, which CheckSector requires to be equal.
    raw[18] = raw[22] = 0x20;
    form2.push_back(raw);
  }
  ASSERT_TRUE(cdxa::UseCodePath("portable"));
  std::vector<uint32_t> edcs;
  // Lengths run from 0 to 2100 in steps of 7, reaching every remainder modulo 16, and the start
  // shifts by 0 to 6 bytes; the last read ends at byte 2106 of 2400.
  for (size_t size = 0; size <= 300; ++size)
    edcs.push_back(cdxa::ComputeEdc(data.data() + size % 7, size * 7));
  auto expected1 = form1, expected2 = form2;
  for (auto& raw : expected1) cdxa::EncodeForm1(raw.data());
  for (auto& raw : expected2) cdxa::EncodeForm2(raw.data());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(cdxa::UseCodePath(path));
    EXPECT_STREQ(cdxa::ActiveCodePath(), path.c_str());
    for (size_t size = 0; size <= 300; ++size)
      ASSERT_EQ(cdxa::ComputeEdc(data.data() + size % 7, size * 7), edcs[size])
          << "size " << size * 7;
    for (size_t i = 0; i < form1.size(); ++i) {
      auto one = form1[i], two = form2[i];
      cdxa::EncodeForm1(one.data());
      cdxa::EncodeForm2(two.data());
      EXPECT_EQ(one, expected1[i]) << "sector " << i;
      EXPECT_EQ(two, expected2[i]) << "sector " << i;
      // The sector number must repeat the round * 977 written into the header, or the verdict
      // would be BadAddress.
      EXPECT_EQ(CheckSector(one.data(), uint32_t(i * 977)), SectorVerdict::Good);
      EXPECT_EQ(CheckSector(two.data(), uint32_t(i * 977)), SectorVerdict::Good);
    }
  }
  EXPECT_FALSE(cdxa::UseCodePath("no such path"));
  // A refused name leaves the choice alone, so the last path the loop selected is still active.
  EXPECT_STREQ(cdxa::ActiveCodePath(), paths.back().c_str());
}

} // namespace
} // namespace vellisk::testing
