// CHDs of a disc the test makes (a data track and audio tracks with pregaps), written by Debian's
// chdman with each CD codec, with the hunk map compressed or not, ripped by ripcd: every track is
// the cue sheet's, hashes included, and the rip is the cue sheet's rip. A CHD with a parent and
// damaged CHDs are refused naming what is wrong (the hunk), and nothing is written. Headers of the
// test's own that claim more than their file or a CD holds are refused by name.
#include "tests/harness/interrupted_run.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/audio_image.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/game_build.h"
#include "tools/ripcd/chd_file.h"
#include "tools/ripcd/chd_map_codes.h"
#include "tools/ripcd/rip_error.h"
#include "tools/ripcd/ripcd_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

// What a rip wrote, file by file, below `folder`.
std::map<std::string, std::vector<uint8_t>> Tree(const fs::path& folder) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = ReadBytes(entry.path().string());
  return files;
}

std::string Lines(const std::string& said, const std::string& start) {
  std::string lines;
  for (size_t at = said.find(start); at != std::string::npos; at = said.find(start, at + 1))
    lines += said.substr(at, said.find('\n', at) - at) + "\n";
  return lines;
}

// The CRC of every hunk and of the map, taken eight bytes a step: the standard check value of
// "123456789", and every length to 40 against the definition a bit at a time (the tails that do
// not fill a step of eight included).
TEST(ChdCrc16, GivesTheCheckValueAndTheBitwiseCrcAtEveryLength) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(ripcd::Crc16(check, sizeof(check)), 0x29B1);
  std::vector<uint8_t> bytes(40);
  std::mt19937 random(7);
  for (uint8_t& b : bytes) b = uint8_t(random());
  for (size_t size = 0; size <= bytes.size(); ++size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
      crc ^= uint16_t(bytes[i] << 8);
      for (int bit = 0; bit < 8; ++bit)
        crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    EXPECT_EQ(ripcd::Crc16(bytes.data(), size), crc) << size << " bytes";
  }
}

// A CHD header of the test's own: `codec` (0: none, the map a table of offsets), the sizes it
// claims, the map at byte 124, and after the map's `mapBytes` a chain of metadata, an entry a
// track's text (the first claiming `metadataBytes` where that is not 0).
std::vector<uint8_t> ChdHeader(uint32_t codec, uint64_t logical, uint32_t hunkBytes,
                               uint32_t mapBytes, uint32_t metadataBytes,
                               const std::vector<std::string>& tracks = {
                                   "TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:8"}) {
  std::vector<uint8_t> bytes(124, 0);
  const auto put = [](std::vector<uint8_t>& into, size_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) into[at + size_t(i)] = uint8_t(value >> (8 * (size - 1 - i)));
  };
  std::memcpy(bytes.data(), "MComprHD", 8);
  put(bytes, 8, 124, 4);
  put(bytes, 12, 5, 4);
  put(bytes, 16, codec, 4);
  put(bytes, 32, logical, 8);
  put(bytes, 40, 124, 8);
  put(bytes, 56, hunkBytes, 4);
  put(bytes, 60, 2448, 4);
  // The map: a compressed one's 16-byte head (the length of what follows first) and 4 bytes.
  bytes.resize(bytes.size() + (codec ? 20 : 4));
  if (codec) put(bytes, 124, mapBytes, 4);
  put(bytes, 48, bytes.size(), 8);
  for (size_t t = 0; t < tracks.size(); ++t) {
    const size_t entry = bytes.size();
    bytes.resize(entry + 16);
    std::memcpy(&bytes[entry], "CHT2", 4);
    put(bytes, entry + 5, t == 0 && metadataBytes ? metadataBytes : tracks[t].size() + 1, 3);
    bytes.insert(bytes.end(), tracks[t].begin(), tracks[t].end());
    bytes.push_back(0);
    if (t + 1 < tracks.size()) put(bytes, entry + 8, bytes.size(), 8);
  }
  return bytes;
}

// Sizes that a small file's header claims are refused from what the file holds, before a buffer
// of that size is made: a map or metadata longer than the file, a disc larger than any CD; and
// tracks that no cue sheet holds.
TEST(ChdHeader, SizesBeyondTheFileOrACdAndOddTracksAreRefusedByName) {
  testing::TempFolder dir;
  const uint32_t hugeHunk = 6853 * 2448; // the largest hunk of whole frames under 16 MiB
  const uint32_t cdzl = 0x63647a6c;
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* said;
  } cases[] = {
      {"2^24 hunks of 16 MiB", ChdHeader(0, uint64_t(hugeHunk) * ((1u << 24) - 1), hugeHunk, 0, 0),
       "more than a CD of 100 minutes holds"},
      {"a disc just past 100 minutes", ChdHeader(0, uint64_t(450297 + 16) * 2448, 8 * 2448, 0, 0),
       "more than a CD of 100 minutes holds"},
      {"a compressed map of 4 GiB", ChdHeader(cdzl, 8 * 2448, 8 * 2448, 0xFFFFFFF0u, 0),
       "is cut short: its hunk map lies past its end"},
      {"metadata of 16 MiB", ChdHeader(0, 8 * 2448, 8 * 2448, 0, 0xFFFFFF),
       "is cut short: its metadata lies past its end"},
      // Tracks no cue sheet can name: the unpacked one would be refused by its own name.
      {"a track given twice",
       ChdHeader(0, 8 * 2448, 8 * 2448, 0, 0,
                 {"TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:4",
                  "TRACK:1 TYPE:AUDIO SUBTYPE:NONE FRAMES:4"}),
       ": its metadata gives track 1 twice"},
      {"a track of no frames",
       ChdHeader(0, 8 * 2448, 8 * 2448, 0, 0,
                 {"TRACK:1 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:4",
                  "TRACK:2 TYPE:AUDIO SUBTYPE:NONE FRAMES:0"}),
       ": track 2 holds no frames"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.chd", c.bytes);
    std::string said;
    try {
      ripcd::ChdFile::Open("bad.chd");
      said = "(opened)";
    } catch (const ripcd::RipError& error) {
      said = error.what();
    }
    EXPECT_EQ(said.rfind("bad.chd", 0), 0u) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
  }
  // A disc of 100 minutes itself is a CD: its header is taken, and the map is what is missing.
  dir.Write("full.chd", ChdHeader(0, uint64_t(450000) * 2448, 8 * 2448, 0, 0));
  try {
    ripcd::ChdFile::Open("full.chd");
    ADD_FAILURE() << "a map of 56250 hunks in a file of 200 bytes";
  } catch (const ripcd::RipError& error) {
    EXPECT_NE(std::string(error.what()).find("is cut short: its hunk map"), std::string::npos)
        << error.what();
  }
}

// Bytes of the bits written as '0' and '1' (spaces for reading), most significant first.
std::vector<uint8_t> BitBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  size_t bit = 0;
  for (const char c : text) {
    if (c == ' ') continue;
    if (bit % 8 == 0) bytes.push_back(0);
    if (c == '1') bytes.back() |= uint8_t(0x80 >> (bit % 8));
    ++bit;
  }
  return bytes;
}

// The code of the map's 16 kinds from its lengths, each in 4 bits ("0001 0001" a length of 1,
// "0001 0000 CCCC" CCCC + 3 lengths of 0): at most two codes of one bit exist, and lengths that
// claim more are refused rather than decoded past the table.
TEST(ChdMapCode, LengthsThatMakeNoCodeAreRefused) {
  const struct {
    const char* what;
    const char* bits;
    bool taken;
    std::vector<unsigned> decoded; // of the bits that follow the lengths: "10"
  } cases[] = {
      {"two codes of one bit", "0001 0001 0001 0001 0001 0000 1011 10", true, {1, 0}},
      {"one code of one bit", "0001 0001 0001 0000 1100 0", true, {0}},
      {"three codes of one bit", "0001 0001 0001 0001 0001 0001 0001 0000 1010", false, {}},
      {"sixteen codes of one bit",
       "0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 "
       "0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001 0001",
       false, {}},
      {"three codes of two bits", "0010 0010 0010 0001 0000 1010", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = BitBytes(c.bits);
    ripcd::MapBits bits(bytes.data(), bytes.size());
    ripcd::MapHuffman code(16, 8);
    ASSERT_EQ(code.ReadTree(bits), c.taken);
    for (const unsigned symbol : c.decoded) EXPECT_EQ(code.Decode(bits), symbol);
  }
}

bool HaveChdman() { return std::system("command -v chdman >/dev/null") == 0; }
constexpr const char* kNoChdman = "chdman is not installed (scripts/bootstrap installs mame-tools)";

// chdman's CD Deflate CHD NAME.chd, in the current folder, of a data track of `sectors` zero
// sectors (NAME.bin and NAME.cue beside it).
void WriteZeroChd(const TempFolder& dir, const std::string& name, size_t sectors) {
  dir.Write(name + ".bin", std::vector<uint8_t>(sectors * 2352));
  dir.Write(name + ".cue", "FILE \"" + name + ".bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                          "    INDEX 01 00:00:00\r\n");
  const std::string command =
      "chdman createcd -c cdzl -i " + name + ".cue -o " + name + ".chd >chdman.out 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText("chdman.out");
}

class ChdRead : public ::testing::Test {
protected:
  void SetUp() override {
    if (!HaveChdman()) GTEST_SKIP() << kNoChdman;
    const auto data = BuildGameDataTrack(dir);
    ASSERT_FALSE(data.empty());
    fs::create_directories("src");
    fs::current_path("src");
    cue = WriteAudioDisc("x", data, {{150, 30, 2}, {0, 21, 3}, {75, 25, 4}}, true);
    fs::current_path(dir.path());
    ASSERT_EQ(Rip("src/" + cue, "cuerip", cueSaid), 0) << cueSaid;
  }

  // chdman's CHD of the cue sheet with `codecs` ("cdlz", "none", ...).
  std::string MakeChd(const std::string& codecs) {
    const std::string chd = "src/x-" + codecs + ".chd";
    const std::string command =
        "chdman createcd -f -c " + codecs + " -i src/" + cue + " -o " + chd + " >chdman.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadText("chdman.out");
    return chd;
  }

  TempFolder dir;
  std::string cue, cueSaid;
};

TEST_F(ChdRead, EveryCodecGivesTheCueSheetsTracksAndRip) {
  // The rip of a cue sheet records its files for PATCH; a CHD's are unpacked for the rip alone.
  auto expected = Tree("cuerip");
  ASSERT_EQ(expected.erase("original.txt"), 1u);
  const std::string hashes = Lines(cueSaid, "ripcd: track ") + Lines(cueSaid, "ripcd: image: ");
  ASSERT_NE(hashes.find("ripcd: track 4: "), std::string::npos) << cueSaid;
  // Each codec alone, the three together as chdman chooses per hunk, and no codec at all (the
  // map uncompressed, a hunk a raw block).
  for (const char* codecs : {"cdzl", "cdlz", "cdfl", "cdlz,cdzl,cdfl", "none"}) {
    SCOPED_TRACE(codecs);
    const std::string chd = MakeChd(codecs);
    std::string said;
    const std::string rip = std::string("rip-") + codecs;
    ASSERT_EQ(Rip(chd, rip, said), 0) << said;
    EXPECT_NE(said.find("ripcd: x-" + std::string(codecs) + ".chd (a CHD of 4 track(s)"),
              std::string::npos)
        << said;
    EXPECT_EQ(Lines(said, "ripcd: track ") + Lines(said, "ripcd: image: "), hashes);
    EXPECT_TRUE(Tree(rip) == expected) << "the rip differs from the cue sheet's";
    EXPECT_NE(said.find("ripcd: no original.txt: PATCH makes its patches against a cue sheet's "
                        "files"),
              std::string::npos)
        << said;
  }
}

TEST_F(ChdRead, ACdWithAParentIsRefusedByName) {
  const std::string parent = MakeChd("cdzl");
  ASSERT_EQ(std::system(("chdman createcd -f -c cdzl -i src/" + cue + " -o src/child.chd -op " +
                         parent + " >chdman.out 2>&1")
                            .c_str()),
            0)
      << ReadText("chdman.out");
  std::string said;
  EXPECT_EQ(Rip("src/child.chd", "rip", said), 1);
  EXPECT_NE(said.find("src/child.chd is a CHD with a parent"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists("rip"));
}

TEST_F(ChdRead, ADamagedChdIsRefusedWithTheHunkAndNothingIsWritten) {
  // Track 3 as noise, which no codec shrinks: its hunks are stored as they are, with their CRC.
  const std::string third = "src/x (Track 03).bin";
  std::vector<uint8_t> noise(ReadBytes(third).size());
  std::mt19937 random(3);
  for (uint8_t& byte : noise) byte = uint8_t(random());
  ASSERT_FALSE(noise.empty());
  dir.Write("src\\x (Track 03).bin", noise);
  const std::string chd = MakeChd("cdlz,cdzl,cdfl");
  std::string wholeSaid; // undamaged, it rips
  ASSERT_EQ(Rip(chd, "whole", wholeSaid), 0) << wholeSaid;
  const std::vector<uint8_t> whole = ReadBytes(chd);
  ASSERT_GT(whole.size(), 4000u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* said;
  };
  std::vector<uint8_t> truncated(whole.begin(), whole.begin() + long(whole.size() / 2));
  // Bytes of the hunks (after the header and the metadata, before the map at the end) changed:
  // a stream that no longer decodes, or one that decodes to other bytes than its CRC's.
  std::vector<uint8_t> flipped = whole, zeroed = whole;
  for (size_t i = 0; i < 64; ++i) flipped[whole.size() / 3 + i * 7] ^= 0x5A;
  std::fill(zeroed.begin() + long(whole.size() / 4), zeroed.begin() + long(whole.size() / 4 + 600),
            0);
  const Case cases[] = {
      {"cut short", truncated, "is cut short"},
      {"bytes changed", flipped, "is damaged"},
      {"a stream zeroed", zeroed, "is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("src\\bad.chd", c.bytes);
    std::string said;
    EXPECT_EQ(Rip("src/bad.chd", "rip", said), 1);
    EXPECT_NE(said.find("ripcd: src/bad.chd"), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // The map lies at the file's end: a file cut short has lost it, and says so; a changed hunk
    // is named.
    if (std::string(c.what) != "cut short") {
      EXPECT_NE(said.find(": hunk "), std::string::npos) << said;
    }
    EXPECT_FALSE(fs::exists("rip")) << said;
  }
  // One byte changed at places spread over the hunks: each refusal names a hunk, and both kinds
  // of damage are found, a stream that does not decode and one whose bytes fail their CRC.
  bool crc = false, stream = false;
  for (size_t place = 1; place < 40; ++place) {
    std::vector<uint8_t> changed = whole;
    const size_t at = 200 + (whole.size() * 8 / 10 - 200) * place / 40;
    changed[at] ^= 0x10;
    dir.Write("src/bad.chd", changed);
    std::string said;
    const int status = Rip("src/bad.chd", "rip", said);
    if (status == 0) { // a byte no hunk's data depends on (the slack after a stream's end)
      fs::remove_all("rip");
      continue;
    }
    EXPECT_FALSE(fs::exists("rip")) << said;
    SCOPED_TRACE(at);
    EXPECT_NE(said.find("ripcd: src/bad.chd: hunk "), std::string::npos) << said;
    crc |= said.find("its CRC does not match") != std::string::npos;
    stream |= said.find("does not decode") != std::string::npos;
    fs::remove_all("rip");
  }
  EXPECT_TRUE(crc);
  EXPECT_TRUE(stream);
}

// A CHD whose hunks are whole but whose data track holds no volume: the refusal names the CHD's
// track, not the unpacked file the user never saw, and nothing is written.
TEST(ChdTracks, ARefusalOfAnUnpackedTrackNamesTheChd) {
  if (!HaveChdman()) GTEST_SKIP() << kNoChdman;
  TempFolder dir;
  ASSERT_NO_FATAL_FAILURE(WriteZeroChd(dir, "zero", 100));
  fs::create_directories("tmp");
  const char* const before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  ::setenv("TMPDIR", (dir.path() / "tmp").c_str(), 1);
  std::ostringstream out, err;
  const int status = ripcd::RunRipcd({"zero.chd", "rip"}, out, err);
  if (before)
    ::setenv("TMPDIR", kept.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(), "ripcd: zero.chd (track 01) is no PlayStation data track: sector 16 holds "
                       "neither a Mode 2 sector nor a volume descriptor\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
  EXPECT_FALSE(fs::exists("rip"));
}

// The tracks are unpacked into a folder of ripcd's own in the temporary folder: a signal that
// ends ripcd there takes the folder with it.
TEST(ChdInterruption, ARipEndedBySigtermLeavesNoUnpackedTracks) {
  if (!HaveChdman()) GTEST_SKIP() << kNoChdman;
  TempFolder dir;
  ASSERT_NO_FATAL_FAILURE(WriteZeroChd(dir, "big", 40000));
  fs::create_directories("tmp");
  const InterruptedRun run = RunAndInterrupt(
      [&] {
        ::setenv("TMPDIR", (dir.path() / "tmp").c_str(), 1);
        std::ostringstream out, err;
        return ripcd::RunRipcd({"big.chd", "rip"}, out, err);
      },
      [&] {
        for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "tmp"))
          if (entry.is_regular_file()) return true;
        return false;
      });
  ASSERT_TRUE(run.started) << "no unpacked track was ever seen";
  ASSERT_TRUE(WIFSIGNALED(run.status))
      << "ripcd ended before it was interrupted, status " << run.status;
  EXPECT_EQ(WTERMSIG(run.status), SIGTERM);
  EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
  EXPECT_FALSE(fs::exists("rip"));
}

} // namespace
} // namespace vellisk::testing
