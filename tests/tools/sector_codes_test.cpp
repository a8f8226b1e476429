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
  for (size_t size : {0u, 1u, 3u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 2056u, 2332u, 2400u}) {
    SCOPED_TRACE(size);
    const uint32_t edc = cdxa::ComputeEdc(data.data(), size);
    uint8_t stored[4] = {uint8_t(edc), uint8_t(edc >> 8), uint8_t(edc >> 16), uint8_t(edc >> 24)};
    EXPECT_TRUE(EdcHolds(data.data(), size, stored));
    stored[3] ^= 0x40;
    EXPECT_FALSE(EdcHolds(data.data(), size, stored));
  }
}

TEST(SectorCodes, EncodedSectorsOfRandomContentPassTheChecker) {
  std::mt19937 random(5);
  const uint32_t sectors[] = {0, 1, 74, 75, 4499, 4500, 12345, 329999};
  for (int round = 0; round < 40; ++round) {
    const uint32_t sector = sectors[size_t(round) % 8];
    const bool form2 = round % 3 == 0;
    SCOPED_TRACE(::testing::Message() << "round " << round << " sector " << sector);
    std::vector<uint8_t> raw(2352);
    cdxa::WriteSectorHead(raw.data(), sector,
                          {uint8_t(random()), uint8_t(random()), uint8_t(form2 ? 0x20 : 0x08), uint8_t(random())});
    for (size_t i = 24; i < 2352; ++i) raw[i] = uint8_t(random());
    if (form2) cdxa::EncodeForm2(raw.data());
    else cdxa::EncodeForm1(raw.data());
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
  EXPECT_TRUE(std::equal(a.begin() + 16, a.end(), b.begin() + 16));
}

} // namespace
} // namespace vellisk::testing
