// Sectors, DIR counts, table entries, check bytes and stream names.
#include "discrules/list_arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace vellisk::discrules {
namespace {

// Both conversions round up by adding one less than the unit and then dividing toward zero: 2049
// bytes give (2049 + 2047) / 2048 = 2. A negative length follows the same sum, so -2048 gives -1 /
// 2048 = 0 and -4096 gives -2049 / 2048 = -1. For INT32_MAX the sum no longer fits 32 bits, hence
// the 64-bit argument.
TEST(ListArithmetic, SectorsOfBytesAndOfDirCountsTruncateTowardZero) {
  const struct {
    int64_t bytes;
    int32_t sectors;
  } lengths[] = {{0, 0},     {1, 1},          {2048, 1},
                 {2049, 2},  {4096000, 2000}, {INT32_MAX, 1048576},
                 {-2047, 0}, {-2048, 0},      {-4096, -1}};
  for (const auto& c : lengths) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SectorsFor(c.bytes), c.sectors);
  }
  // The same rounding with 32 counts to a sector: 33 gives 64 / 32 = 2, and -100 gives -69 / 32 =
  // -2.
  const struct {
    int64_t count;
    int32_t sectors;
  } counts[] = {{0, 0},
                {1, 1},
                {32, 1},
                {33, 2},
                {40, 2},
                {-1, 0},
                {-32, 0},
                {-33, 0},
                {-64, -1},
                {-100, -2},
                {INT32_MAX, 67108864}};
  for (const auto& c : counts) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(SectorsOfDirCount(c.count), c.sectors);
  }
  // These two checks together pin the inverse to the largest count that still fits: 7 sectors must
  // give 224, since 225 already needs an eighth.
  for (int64_t sectors : {0, 1, 7, 449850}) {
    SCOPED_TRACE(sectors);
    EXPECT_EQ(SectorsOfDirCount(DirCountOfSectors(sectors)), sectors);
    EXPECT_EQ(SectorsOfDirCount(DirCountOfSectors(sectors) + 1), sectors + 1)
        << "the largest count";
  }
  EXPECT_EQ(AddSectors(INT32_MAX, 1), INT32_MIN) << "wraps as the machine's 32 bits do";
  EXPECT_EQ(AddSectors(5, -7), -2);
}

TEST(ListArithmetic, AnEntryKeepsItsLengthTheLow24BitsOfItsSectorAndItsCheckByte) {
  const struct {
    int32_t length;
    int32_t sector;
    uint8_t check;
    std::array<uint8_t, 8> bytes;
  } cases[] = {
      {10000, 25, 0x0C, {0x10, 0x27, 0x00, 0x00, 0x19, 0x00, 0x00, 0x0C}},
      {4096000, 30, 0xFF, {0x00, 0x80, 0x3E, 0x00, 0x1E, 0x00, 0x00, 0xFF}},
      {0, 2030, 0x00, {0, 0, 0, 0, 0, 0, 0, 0}}, // an empty file names sector 0
      {1, 0x1234567, 0x5A, {0x01, 0x00, 0x00, 0x00, 0x67, 0x45, 0x23, 0x5A}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::array<uint8_t, 8> bytes{};
    // The filler differs from the expected bytes, so a byte that PutEntry failed to write would
    // show.
    bytes.fill(0xEE);
    PutEntry(bytes.data(), EntryOf(c.length, c.sector, c.check));
    EXPECT_EQ(bytes, c.bytes);
    const TableEntry back = GetEntry(bytes.data());
    EXPECT_EQ(back.length, uint32_t(c.length));
    // Reading back does not restore what the entry dropped: sector 0x1234567 returns as 0x234567,
    // and sector 2030 of the empty file as 0.
    EXPECT_EQ(back.sector, c.length == 0 ? 0u : uint32_t(c.sector) & kEntrySectorMask);
    EXPECT_EQ(back.check, c.check);
  }
}

TEST(ListArithmetic, TheCheckByteCombinesEvery512thByte) {
  // 1537 is 3 * 512 + 1, so the last byte, at offset 1536, is itself one of those combined.
  std::vector<unsigned char> data(1537);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
  const struct {
    size_t size;
    uint8_t check;
  } cases[] = {
      {0, 0},
      {1, data[0]},
      {512, data[0]},
      {513, uint8_t(data[0] ^ data[512])},
      {1537, uint8_t(data[0] ^ data[512] ^ data[1024] ^ data[1536])},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(CheckByteOf(data.data(), c.size), c.check);
  }
  // Read in pieces that begin anywhere, the file's check byte is its pieces' combined.
  for (const size_t piece : {1, 100, 511, 512, 513, 2048}) {
    SCOPED_TRACE(piece);
    uint8_t check = 0;
    // The third argument is the piece's offset in the file, because the 512-byte steps count from
    // the file's start. With pieces of 100, the byte at 512 is index 12 of the piece that begins
    // at 500. The last piece is cut to what remains.
    for (size_t at = 0; at < data.size(); at += piece)
      check ^= CheckByteOfPiece(data.data() + at, std::min(piece, data.size() - at), at);
    EXPECT_EQ(check, CheckByteOf(data.data(), data.size()));
  }
}

// Two rules, each with its own list: the table's check byte of 0xFF goes to seven extensions,
// disc.ctl's XASource to three of them.
TEST(ListArithmetic, TheTablesStreamsAndDiscCtlsXaSourcesAreTwoRules) {
  // The match is case-sensitive and looks at what follows the last dot: A.B.STR counts, A.STR.BIN
  // does not, and a bare STR without a dot has no extension.
  const struct {
    const char* name;
    bool tableStream;
    bool xaSource;
  } cases[] = {
      {"MOVIE.STR", true, true},   {"VOICE.XA", true, true},    {"A.XAS", true, true},
      {"A.B.STR", true, true},     {"A.BSS", true, false},      {"A.ITP", true, false},
      {"A.VBS", true, false},      {"A.EMS", true, false},      {"DIR\\X.EMS", true, false},
      {"movie.str", false, false}, {"A.Xa", false, false},      {"A.bss", false, false},
      {"DATA.XA2", false, false},  {"STR", false, false},       {"BSS", false, false},
      {"A.STR.BIN", false, false}, {"A.", false, false},        {"A.BSSX", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsTableStreamName(c.name), c.tableStream);
    EXPECT_EQ(IsXaSourceName(c.name), c.xaSource);
  }
  const struct {
    const char* extension;
    bool xaSource;
  } extensions[] = {{"XA", true},   {"XAS", true},  {"STR", true}, {"BSS", false},
                    {"ITP", false}, {"VBS", false}, {"EMS", false}};
  // Here the extension is passed without its dot, so STR matches, although it fails above as a
  // whole name.
  for (const auto& e : extensions) {
    SCOPED_TRACE(e.extension);
    EXPECT_TRUE(IsTableStreamExtension(e.extension));
    EXPECT_EQ(IsXaSourceExtension(e.extension), e.xaSource);
  }
  EXPECT_FALSE(IsTableStreamExtension(""));
  EXPECT_FALSE(IsXaSourceExtension(""));
}

} // namespace
} // namespace vellisk::discrules
