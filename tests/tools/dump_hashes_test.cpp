// The hashes by which a dump is checked, against md5sum, sha1sum and Python's zlib (hash_oracle.py
// computes them at build time from the same pattern), and the record that ripcd keeps of them for
// the rebuild to compare with.
#include "tools/cdxa/dump_hashes.h"

#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace vellisk::cdxa {
namespace {

// Track 0 marks a piece that counts for the image only. The piece number feeds Pattern and picks
// the file; the hashes are hexadecimal text, compared digit for digit.
struct OracleRow {
  int track, piece;
  uint64_t size;
  const char *crc, *md5, *sha1;
};
#include "hash_oracle.inc"

// The first term alone repeats after 256 bytes; i >> 9 shifts it by one every 512, so a block read
// twice or out of place changes the hashes. For piece 1, byte 0 is 17 and byte 512 is 18.
std::vector<unsigned char> Pattern(int piece, uint64_t size) {
  std::vector<unsigned char> bytes(size);
  for (uint64_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 131 + (i >> 9) + uint64_t(piece) * 17);
  return bytes;
}

std::string CrcText(uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", crc);
  return text;
}

void ExpectOracle(const toolsystem::ContentDigest& digest, const OracleRow& row) {
  EXPECT_EQ(digest.size, row.size);
  EXPECT_EQ(CrcText(digest.crc32), row.crc);
  EXPECT_EQ(toolsystem::HexOf(digest.md5, 16), row.md5);
  EXPECT_EQ(toolsystem::HexOf(digest.sha1, 20), row.sha1);
}

// The pieces lie in two files at offsets that are not on a page, one of them larger than a read,
// one empty, and one that counts for the image alone.
TEST(DumpHashes, TracksAndTheImageAreWhatIndependentToolsSay) {
  testing::TempFolder dir;
  // The filler in front sets the first offsets to 100 in a.bin and 3 in b.bin. Were it hashed by
  // mistake, the digests would differ.
  std::vector<unsigned char> first(100, 0xEE), second(3, 0xEE);
  std::vector<HashedBytes> pieces;
  for (const OracleRow& row : kOracle) {
    std::vector<unsigned char>& file = row.piece < 2 ? first : second;
    const std::string name = row.piece < 2 ? "a.bin" : "b.bin";
    // The file's size before the piece is appended is the offset of that piece, so this must come
    // before the insert.
    pieces.push_back({row.track, (dir.path() / name).string(), name, file.size(), row.size});
    const auto bytes = Pattern(row.piece, row.size);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  // Bytes behind the last piece of a.bin check that hashing stops at the piece's size and not at
  // the end of the file.
  first.resize(first.size() + 50, 0xEE);
  dir.Write("a.bin", first);
  dir.Write("b.bin", second);
  const DumpDigests digests = HashDump(pieces);
  ASSERT_EQ(digests.tracks.size(), 3u);
  // A separate index is needed because rows of track 0 have no entry in digests.tracks.
  size_t t = 0;
  for (const OracleRow& row : kOracle) {
    if (row.track == 0) continue;
    SCOPED_TRACE("track " + std::to_string(row.track));
    EXPECT_EQ(digests.tracks[t].number, row.track);
    ExpectOracle(digests.tracks[t++].digest, row);
  }
  SCOPED_TRACE("image");
  ExpectOracle(digests.image, kOracleImage);

  // The one-kind hasher that other tools take for SHA-1 alone gives the same and nothing else.
  toolsystem::ContentHasher sha1(toolsystem::kSha1);
  // The split after 5 bytes leaves a part-filled 64-byte SHA-1 block for the second Add to
  // continue. It needs the first oracle row to be piece 0 and at least 5 bytes long.
  const auto bytes = Pattern(0, kOracle[0].size);
  sha1.Add(bytes.data(), 5);
  sha1.Add(bytes.data() + 5, bytes.size() - 5);
  const toolsystem::ContentDigest alone = sha1.Finish();
  EXPECT_EQ(toolsystem::HexOf(alone.sha1, 20), kOracle[0].sha1);
  EXPECT_EQ(alone.crc32, 0u);
}

TEST(DumpHashes, AFileThatEndsEarlyIsNamed) {
  testing::TempFolder dir;
  dir.Write("short.bin", std::vector<unsigned char>(1000, 1));
  try {
    // The piece asks for 5000 bytes of a file of 1000. The message gives the offset 0 where the
    // piece starts, not the 1000 where the data runs out.
    HashDump({{1, (dir.path() / "short.bin").string(), "short.bin", 0, 5000}});
    FAIL() << "no failure";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "cannot read short.bin at byte 0");
  }
  EXPECT_THROW(HashDump({{1, (dir.path() / "none.bin").string(), "none.bin", 0, 1}}),
               std::runtime_error);
}

// Made-up digests, not hashes of real data: the image borrows those of track 2, and its size is
// the sum of the tracks, (1 + 2 + 3) * 2352. The tests change single bits of copies of it.
DumpDigests Sample() {
  DumpDigests digests;
  for (int track = 1; track <= 3; ++track) {
    TrackDigest one{track, {}};
    one.digest.size = uint64_t(track) * 2352;
    one.digest.crc32 = 0x01020304u * uint32_t(track);
    for (int i = 0; i < 16; ++i) one.digest.md5[i] = uint8_t(i + track);
    for (int i = 0; i < 20; ++i) one.digest.sha1[i] = uint8_t(0xF0 - i * track);
    digests.tracks.push_back(one);
  }
  digests.image = digests.tracks[1].digest;
  digests.image.size = 6 * 2352;
  return digests;
}

TEST(DumpHashes, TheRecordReadsBackAndAWrongLineIsNamed) {
  const DumpDigests sample = Sample();
  const DumpDigests back = ReadDumpDigests(DumpDigestsText(sample), "h.txt");
  ASSERT_EQ(back.tracks.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.tracks[i].number, sample.tracks[i].number);
    EXPECT_TRUE(SameDigest(back.tracks[i].digest, sample.tracks[i].digest));
  }
  EXPECT_TRUE(SameDigest(back.image, sample.image));
  EXPECT_TRUE(DigestDifferences(back, sample).empty());

  // Despite its name this is the whole tail of a line: size, CRC-32, 32 digits of MD5 and 40 of
  // SHA-1. The cases put a keyword in front and spoil one thing each.
  const std::string sha = " 10 0000000a 00112233445566778899aabbccddeeff "
                          "00112233445566778899aabbccddeeff00112233";
  struct Case {
    std::string text, error;
  };
  const Case cases[] = {
      {"TRACK 1" + sha + "\r\n", "h.txt holds no IMAGE line"},
      {"TRACK 2" + sha + "\r\nTRACK 1" + sha + "\r\nIMAGE" + sha + "\r\n",
       "h.txt:2: track 1 does not follow the track before it"},
      {"TRACK 1 10 0000000a 0011\r\nIMAGE" + sha + "\r\n",
       "h.txt:1: not a size, a CRC-32, an MD5 and a SHA-1 in hexadecimal"},
      {"IMAGE" + sha + " more\r\n",
       "h.txt:1: not a size, a CRC-32, an MD5 and a SHA-1 in hexadecimal"},
      {"; note\r\nSIZE 1\r\n", "h.txt:2: \"SIZE\" is none of TRACK, IMAGE and SECTOR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ReadDumpDigests(c.text, "h.txt");
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(failure.what(), c.error);
    }
  }
}

TEST(DumpHashes, DifferencesNameEachTrack) {
  const DumpDigests original = Sample();
  DumpDigests changed = original;
  changed.tracks[1].digest.sha1[7] ^= 1;
  changed.image.md5[0] ^= 1;
  std::vector<std::string> said = DigestDifferences(changed, original);
  // Track 2 and the image both differ, yet one line is expected: a track's difference already
  // accounts for the image's.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].find("track 2 differs: 4704 bytes"), 0u) << said[0];

  // The first argument is the new dump and the second the original, so swapping them turns a
  // missing track into a new one.
  DumpDigests fewer = original;
  fewer.tracks.pop_back();
  said = DigestDifferences(fewer, original);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "track 3 of the original is missing");
  said = DigestDifferences(original, fewer);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "track 3 is new: the original had no such track");

  // Tracks alike, the image not (sectors that no track names): the image is named.
  DumpDigests image = original;
  image.image.crc32 ^= 1;
  said = DigestDifferences(image, original);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].find("the image differs"), 0u);
}

} // namespace
} // namespace vellisk::cdxa
