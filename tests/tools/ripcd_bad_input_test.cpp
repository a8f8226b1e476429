// Images that ripcd must refuse: a message naming what is wrong, exit status 1, nothing outside
// FOLDER, and nothing in FOLDER that looks like a finished rip; and what it carries but names
// because the rebuild will not keep it.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/game_build.h"
#include "tools/ripcd/ripcd_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

using Image = std::vector<uint8_t>;

// A directory record holds its extent twice, low byte first at offset 2 and high byte first at
// offset 6, so byte i goes to 2 + i and to 9 - i: extent 24 becomes 18 00 00 00 00 00 00 18 in
// hexadecimal. Writing both keeps the copies in agreement, so the refusal comes from where the
// extent points.
void SetExtent(Image& image, size_t record, uint32_t extent) {
  for (int i = 0; i < 4; ++i) {
    image[record + 2 + i] = uint8_t(extent >> (8 * i));
    image[record + 9 - i] = uint8_t(extent >> (8 * i));
  }
}

struct BadImage {
  const char* name;
  std::function<std::string(const Image& good)> make; // writes the image, returns the path to rip
  const char* message;
};

// The makers run inside the test, after the good image is built, and write to the current
// directory, which is the test's TempFolder.
const BadImage kBadImages[] = {
    {"CutWithinASector",
     [](const Image& good) {
       SaveBytes("bad.bin", Image(good.begin(), good.begin() + 40 * 2352 + 100));
       return std::string("bad.bin");
     },
     "is cut short: its last 100 bytes are no whole 2352-byte sector"},
    {"CutBeforeItsFiles",
     [](const Image& good) {
       // The volume descriptor and the directories are still whole, so the refusal has to come
       // from a file that reaches past the 26 sectors left.
       SaveBytes("bad.bin", Image(good.begin(), good.begin() + 26 * 2352)); // its directories end at 24
       return std::string("bad.bin");
     },
     "past the end of the track (26 sectors)"},
    {"CueNamingAMissingBin",
     [](const Image&) {
       std::ofstream("bad.cue", std::ios::binary)
           << "FILE \"gone.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
       return std::string("bad.cue");
     },
     "bad.cue names gone.bin, which does not exist"},
    {"AudioOnlyDisc",
     [](const Image&) {
       // 00:02:00 is frame 150 of the 300, so both audio tracks have frames and the data track
       // alone is lacking.
       SaveBytes("audio.bin", Image(2352 * 300, 0x5A));
       std::ofstream("bad.cue", std::ios::binary)
           << "FILE \"audio.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
              "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n";
       return std::string("bad.cue");
     },
     "holds audio tracks only: no PlayStation data track"},
    {"DirectoryLoop",
     [](const Image& good) {
       Image image = good;
       const RawDisc disc(good);
       // The root's directory record begins at offset 156 of the volume descriptor and its extent
       // 2 bytes further, at 158. With ALPHA\B pointing there, a walk would go from the root to
       // ALPHA, to B and to the root again without end.
       const uint32_t root = Little32(disc.Descriptor() + 158);
       const size_t record = RecordOf(image, disc.Find("/ALPHA")->start, "B"); // ALPHA\B, a folder
       SetExtent(image, record, root);
       SaveBytes("bad.bin", image);
       return std::string("bad.bin");
     },
     "a directory loop: directory \\ALPHA\\B"},
    {"RecordPastTheEnd",
     [](const Image& good) {
       Image image = good;
       const RawDisc disc(good);
       // The start is the image's last sector, which exists; A1.BIN's 5000 bytes need three
       // sectors of 2048, so two of them lie past the end. A check of the start alone would let
       // this through.
       SetExtent(image, RecordOf(image, disc.Find("/ALPHA")->start, "A1.BIN"),
                 uint32_t(good.size() / 2352) - 1);
       SaveBytes("bad.bin", image);
       return std::string("bad.bin");
     },
     "file \\ALPHA\\A1.BIN points at sectors"},
    {"NoDataTrackAtAll",
     [](const Image&) {
       // These are 40 whole sectors, so the size gives no reason to refuse and the contents have
       // to be looked at; sector 16 is where a volume descriptor would be.
       SaveBytes("bad.bin", Pattern(2352 * 40, 9));
       return std::string("bad.bin");
     },
     "sector 16 holds neither a Mode 2 sector nor a volume descriptor"},
};

class RipRefuses : public ::testing::TestWithParam<BadImage> {};

TEST_P(RipRefuses, WithAMessageAndNothingLeftThatLooksFinished) {
  TempFolder dir;
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("orig\\disc\\GAME.EXE", Pattern(9000, 1));
  dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(5000, 2));
  dir.Write("orig\\disc\\ALPHA\\B\\B1.BIN", Pattern(300, 3));
  dir.Write("orig\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 0), "");
  // The bad image is written before the first listing, so it counts as there already and is not
  // taken for something ripcd left.
  const std::string image = GetParam().make(ReadBytes("orig/disc.bin"));
  dir.Write("out\\filelist.txt", "kept"); // an earlier list stays as it was

  // The listing covers the whole temporary folder, not out alone, so that a file written beside
  // FOLDER shows as well. It compares names only, hence the separate look at filelist.txt's
  // contents below.
  std::vector<fs::path> before;
  for (const auto& item : fs::recursive_directory_iterator(dir.path()))
    before.push_back(item.path());
  std::string said;
  EXPECT_EQ(Rip(image, "out", said), 1);
  EXPECT_NE(said.find(GetParam().message), std::string::npos) << said;
  std::vector<fs::path> after;
  for (const auto& item : fs::recursive_directory_iterator(dir.path()))
    after.push_back(item.path());
  EXPECT_EQ(after, before);
  const std::string kept = "kept";
  EXPECT_EQ(dir.Read("out\\filelist.txt"), Image(kept.begin(), kept.end()));
}

INSTANTIATE_TEST_SUITE_P(Images, RipRefuses, ::testing::ValuesIn(kBadImages),
                         [](const auto& info) { return std::string(info.param.name); });

// Asked for on their own, the usage and the version are answers with status 0; beside an image,
// or with no image, the command line is wrong.
TEST(RipcdCommand, HelpAndVersionAnswerWithStatusZero) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* begins;
  };
  const Case cases[] = {{{"--help"}, 0, "usage: ripcd [--replace] [--dat FILE] IMAGE [FOLDER]\n"},
                        {{"--version"}, 0, "ripcd "},
                        {{}, 1, "usage: ripcd"},
                        {{"--help", "game.cue"}, 1, "usage: ripcd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "" : c.arguments[0]);
    std::ostringstream out, err;
    EXPECT_EQ(ripcd::RunRipcd(c.arguments, out, err), c.status);
    // rfind from position 0 is a test of the beginning. The usage is expected on out even where
    // the status is 1.
    EXPECT_EQ(out.str().rfind(c.begins, 0), 0u) << out.str();
  }
}

// orig\disc.cue and orig\disc.bin: a game of a boot file alone.
void BuildBootOnlyGame(const TempFolder& dir) {
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("orig\\disc\\GAME.EXE", Pattern(9000, 1));
  dir.Write("orig\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  // A failure here returns from this function only, not from the test that called it, so the
  // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop there too.
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 0), "");
}

// The parameterised tests are registered as Images/RipRefuses, so this plain TEST is a suite of
// its own and may share the name with their fixture class.
TEST(RipRefuses, AFolderThatHoldsADiscFolderAlready) {
  TempFolder dir;
  ASSERT_NO_FATAL_FAILURE(BuildBootOnlyGame(dir));
  dir.Write("out\\disc\\MINE.TXT", "the user's");
  std::string said;
  EXPECT_EQ(Rip("orig/disc.cue", "out", said), 1);
  EXPECT_NE(said.find("already holds a folder disc"), std::string::npos) << said;
  const std::string mine = "the user's";
  EXPECT_EQ(dir.Read("out\\disc\\MINE.TXT"), Image(mine.begin(), mine.end()));
  EXPECT_FALSE(dir.Exists("out\\filelist.txt"));
}

// Where the system cannot say where ripcd lies, the rip is whole but the programs of the build
// are not beside it: said, with status 1, and the printed command still ends the output.
TEST(RipBuildKit, WithoutItsOwnFileTheRipSaysSoAndEndsWith1) {
  TempFolder dir;
  ASSERT_NO_FATAL_FAILURE(BuildBootOnlyGame(dir));
  std::ostringstream out, err;
  EXPECT_EQ(ripcd::RunRipcd({"orig/disc.cue", "out"}, out, err, std::string()), 1);
  EXPECT_NE(err.str().find("ripcd: the folder cannot build yet: the system does not say where "
                           "ripcd's own file lies"),
            std::string::npos)
      << err.str();
  // filelist.txt is there although the status is 1: the rip itself is finished, unlike a refused
  // one, which leaves none.
  EXPECT_TRUE(dir.Exists("out\\filelist.txt"));
  EXPECT_NE(out.str().find("filelist.txt BUILD WAIT\n"), std::string::npos) << out.str();
}

// A one-file cue sheet whose second track's pregap holds sound: the pregap is kept as a file of
// its own, and each track's frames are its WAV file's data.
TEST(RipNotes, AudioTracksAfterTheDataTrackAreRippedAsWavFilesAndTracksCti) {
  TempFolder dir;
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("orig\\disc\\GAME.EXE", Pattern(9000, 1));
  dir.Write("orig\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 0), "");
  Image image = ReadBytes("orig/disc.bin");
  // The audio follows the data track in the same file, so this count is also the frame where track
  // 2's pregap begins. Of the 200 frames added, 0 to 149 are the pregap, 150 to 179 track 2 and
  // 180 to 199 track 3.
  const size_t sectors = image.size() / 2352;
  const Image audio = Pattern(2352 * 200, 7);
  image.insert(image.end(), audio.begin(), audio.end());
  SaveBytes("game.bin", image);
  // Cue sheet time is minutes:seconds:frames with 75 frames a second: 400 gives 00:05:25.
  const auto time = [](size_t frames) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u", unsigned(frames / 4500),
                  unsigned(frames / 75 % 60), unsigned(frames % 75));
    return std::string(text);
  };
  std::ofstream("game.cue", std::ios::binary)
      << "FILE \"game.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n"
      << "  TRACK 02 AUDIO\r\n    INDEX 00 " << time(sectors) << "\r\n    INDEX 01 "
      << time(sectors + 150) << "\r\n"
      << "  TRACK 03 AUDIO\r\n    INDEX 01 " << time(sectors + 180) << "\r\n";
  std::string said;
  ASSERT_EQ(Rip("game.cue", "out", said), 0) << said;
  // The data track's count stops at INDEX 00 of track 2: were the pregap added to it, it would be
  // 150 higher.
  EXPECT_NE(said.find("game.cue, track 1 of game.bin (raw 2352-byte sectors), " +
                      std::to_string(sectors) + " sectors"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("not carried"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("out\\disc\\GAME.EXE"), dir.Read("orig\\disc\\GAME.EXE"));
  // The first line is cut off before the comparison, so its wording is free to change; from the
  // second line on the text must match exactly.
  EXPECT_EQ(ReadText("out/tracks.cti").substr(ReadText("out/tracks.cti").find("\r\n") + 2),
            "Track AUDIO\r\n\tPregap 150\r\n\tPregapSource .\\audio\\PREGAP02.WAV\r\n"
            "\tSource .\\audio\\TRACK02.WAV\r\nEndTrack\r\n"
            "Track AUDIO\r\n\tSource .\\audio\\TRACK03.WAV\r\nEndTrack\r\n");
  // The header is 44 bytes, and the number at offset 40 is the length of the data after it, so the
  // samples must run to the very end of the file.
  const auto wavData = [&](const char* name) {
    const Image wav = dir.Read(std::string("out\\audio\\") + name);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(Little32(&wav[40]), wav.size() - 44);
    return Image(wav.begin() + 44, wav.end());
  };
  EXPECT_EQ(wavData("PREGAP02.WAV"), Image(audio.begin(), audio.begin() + 150 * 2352));
  EXPECT_EQ(wavData("TRACK02.WAV"), Image(audio.begin() + 150 * 2352, audio.begin() + 180 * 2352));
  EXPECT_EQ(wavData("TRACK03.WAV"), Image(audio.begin() + 180 * 2352, audio.end()));
}

TEST(RipNotes, WhatTheRebuildWillNotKeepOrTakeIsNamed) {
  TempFolder dir;
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\GAME.EXE;1\r\n");
  dir.Write("orig\\disc\\GAME.EXE", Pattern(9000, 1));
  dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(5000, 2));
  dir.Write("orig\\disc\\ALPHA\\A2.BIN", Pattern(5000, 3));
  dir.Write("orig\\LICENSE\\LICENSEJ.DAT", std::vector<uint8_t>(32768));
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 0), "");
  Image image = ReadBytes("orig/disc.bin");
  const uint32_t alpha = RawDisc(image).Find("/ALPHA")->start;
  // The name starts at offset 33 of a directory record, and index 4 of A1.BIN is the I. The name
  // keeps its length, so the rest of the record still fits it.
  image[RecordOf(image, alpha, "A1.BIN") + 33 + 4] = '.'; // "A1.B.N": two dots
  image[RecordOf(image, alpha, "A2.BIN") + 25] |= 0x01;   // hidden
  SaveBytes("odd.bin", image);
  std::string said;
  ASSERT_EQ(Rip("odd.bin", "out", said), 0) << said;
  EXPECT_NE(said.find("buildcd will refuse \\ALPHA\\A1.B.N"), std::string::npos) << said;
  EXPECT_NE(said.find("1 hidden records keep their flag in keep.txt"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("out\\disc\\ALPHA\\A1.B.N"), dir.Read("orig\\disc\\ALPHA\\A1.BIN"));
}

} // namespace
} // namespace vellisk::testing
