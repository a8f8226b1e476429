// A dat file of dumps read as users download it, and the image's tracks matched against it.
#include "tools/ripcd/dat_match.h"

#include "tools/ripcd/rip_error.h"

#include <gtest/gtest.h>

namespace vellisk::ripcd {
namespace {

// The hashes follow from the seed alone, not from the size, so digests of different sizes can
// share them. Seed 2 gives CRC-32 22222222, and seed 7 starts the SHA-1 at byte 21 (0x15).
toolsystem::ContentDigest Digest(uint64_t size, uint8_t seed) {
  toolsystem::ContentDigest digest;
  digest.size = size;
  digest.crc32 = 0x11111111u * seed;
  for (int i = 0; i < 16; ++i) digest.md5[i] = uint8_t(seed + i);
  for (int i = 0; i < 20; ++i) digest.sha1[i] = uint8_t(seed * 3 + i);
  return digest;
}

// The name goes in as it is, so a caller wanting special characters must pass entities. Nine
// characters hold eight CRC digits and the terminator; %08x keeps leading zeros.
std::string Rom(const std::string& name, const toolsystem::ContentDigest& d) {
  char crc[9];
  std::snprintf(crc, sizeof(crc), "%08x", d.crc32);
  return "\t\t<rom name=\"" + name + "\" size=\"" + std::to_string(d.size) + "\" crc=\"" + crc +
         "\" md5=\"" + toolsystem::HexOf(d.md5, 16) + "\" sha1=\"" + toolsystem::HexOf(d.sha1, 20) +
         "\"/>\n";
}

// Tracks are numbered from 1 in the order given; the digest of the whole image stays as
// constructed.
cdxa::DumpDigests Image(const std::vector<toolsystem::ContentDigest>& tracks) {
  cdxa::DumpDigests digests;
  for (size_t i = 0; i < tracks.size(); ++i) digests.tracks.push_back({int(i + 1), tracks[i]});
  return digests;
}

// Two entries of two tracks, as a database's dat holds them: a header, a comment, the cue sheet
// among the roms, entities in the names, upper-case digits in one hash.
std::string Dat() {
  const auto cue = Digest(120, 9);
  std::string upper = Rom("Other (Track 2).bin", Digest(2352 * 30, 7));
  // Six characters past the match is the first digit after the opening quote, and the closing
  // quote ends the loop. Seed 7 gives bytes 0x15 to 0x28, among them 1a to 1f, so there are
  // letters to raise.
  for (size_t at = upper.find("sha1=\"") + 6; upper[at] != '"'; ++at)
    upper[at] = char(std::toupper((unsigned char)upper[at]));
  // The comment holds a game tag that must not become a third entry. The first name mixes a named,
  // a decimal and a hexadecimal entity, and the second stands in single quotes. Both games share
  // the digest of track 1, so only track 2 tells them apart.
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management "
         "Datafile//EN\" \"http://www.logiqx.com/dats/datafile.dtd\">\n<datafile>\n\t<header>\n"
         "\t\t<name>Sony - PlayStation</name>\n\t</header>\n\t<!-- <game name=\"Not one\"> -->\n"
         "\t<game name=\"Game &amp; Watch (Europe) &#40;Rev 1&#x29;\">\n\t\t<category>Games</category>\n" +
         Rom("Game (Track 1).bin", Digest(2352 * 200, 1)) +
         Rom("Game (Track 2).bin", Digest(2352 * 30, 2)) + Rom("Game.cue", cue) +
         "\t</game>\n\t<game name='Other (USA)'>\n" +
         Rom("Other (Track 1).bin", Digest(2352 * 200, 1)) + upper + "\t</game>\n</datafile>\n";
}

TEST(DatMatch, ReadsEntriesAndTheirTracksWithoutTheCueSheet) {
  const std::vector<DatEntry> entries = ReadDat(Dat(), "ps.dat");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "Game & Watch (Europe) (Rev 1)");
  // The entry lists three roms; the cue sheet is the one left out.
  ASSERT_EQ(entries[0].tracks.size(), 2u);
  EXPECT_EQ(entries[0].tracks[1].name, "Game (Track 2).bin");
  EXPECT_EQ(entries[1].name, "Other (USA)");
  // Size 1 does not matter here, as only the seed shapes the SHA-1: 7 * 3 = 21 must come back from
  // the upper-case digits.
  EXPECT_EQ(entries[1].tracks[1].digest.sha1[0], Digest(1, 7).sha1[0]);
}

TEST(DatMatch, NamesTheEntryThatMatchesOrTheTracksThatDoNot) {
  const std::vector<DatEntry> entries = ReadDat(Dat(), "ps.dat");
  struct Case {
    const char* what;
    std::vector<toolsystem::ContentDigest> tracks;
    std::vector<std::string> said;
  };
  // One bit of the MD5 differs while size, CRC-32 and SHA-1 still agree, so a match has to compare
  // the MD5 too. The verdict still shows 2352 * 30 = 70560 bytes and CRC-32 22222222.
  auto changed = Digest(2352 * 30, 2);
  changed.md5[3] ^= 1;
  // With one track the image fits the first track of both games, and the entry listed first is
  // named. "1 of 1" counts the tracks of the image, not those of the entry.
  const Case cases[] = {
      {"the first entry",
       {Digest(2352 * 200, 1), Digest(2352 * 30, 2)},
       {"ps.dat: every track matches \"Game & Watch (Europe) (Rev 1)\" (2 tracks)"}},
      {"the second entry",
       {Digest(2352 * 200, 1), Digest(2352 * 30, 7)},
       {"ps.dat: every track matches \"Other (USA)\" (2 tracks)"}},
      {"one hash of track 2 differs",
       {Digest(2352 * 200, 1), changed},
       {"ps.dat: no entry matches every track; \"Game & Watch (Europe) (Rev 1)\" matches 1 of 2",
        "track 2 does not match \"Game (Track 2).bin\": 70560 bytes, CRC-32 22222222"}},
      {"a track too few",
       {Digest(2352 * 200, 1)},
       {"ps.dat: no entry matches every track; \"Game & Watch (Europe) (Rev 1)\" matches 1 of 1",
        "\"Game & Watch (Europe) (Rev 1)\" lists 2 tracks, the image holds 1"}},
      {"nothing",
       {Digest(2352, 5)},
       {"ps.dat: no entry holds any track of this image: it is not a dump that ps.dat lists, or "
        "not as it was dumped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> said = DatVerdict(entries, Image(c.tracks), "ps.dat");
    ASSERT_EQ(said.size(), c.said.size()) << said[0];
    for (size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i].find(c.said[i]), 0u) << said[i];
  }
}

TEST(DatMatch, AFileThatIsNoDatIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"<datafile><game name=\"A\"></game></datafile>", "x.dat is no dat file of dumps"},
      {"just text", "x.dat is no dat file of dumps"},
      {"<datafile>\n<game name=\"A\">\n<rom name=\"a.bin\" size=\"12\"",
       "x.dat:3: the element <rom has no end"},
      {"<datafile>\n\n<game name=A>", "x.dat:3: the attribute name of <game is not quoted"},
      {"<!-- open", "x.dat:1: a comment without its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ReadDat(c.text, "x.dat");
      ADD_FAILURE() << "no failure";
    } catch (const RipError& failure) {
      EXPECT_EQ(std::string(failure.what()).find(c.error), 0u) << failure.what();
    }
  }
}

} // namespace
} // namespace vellisk::ripcd
