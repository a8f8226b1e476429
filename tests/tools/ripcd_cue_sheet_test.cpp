// Cue sheets as real tools write them are read as the cue sheet's readers read them; hostile
// ones are refused with the cue sheet's name and line, and leave no rip behind.
#include "tests/harness/temp_folder.h"
#include "tests/tools/audio_image.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/game_build.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

using Image = std::vector<uint8_t>;

// Puts a two-track disc in the subfolder d while the tests rip from the folder above it. The names
// in a sheet therefore have to be found from the sheet's own folder and not from the current one.
class CueSheets : public ::testing::Test {
protected:
  void SetUp() override {
    // An empty result means that the build failed. The assertion then ends SetUp, and GoogleTest
    // does not run the test body.
    dataTrack = BuildGameDataTrack(dir);
    ASSERT_FALSE(dataTrack.empty());
    fs::create_directory("d");
    // WriteAudioDisc gets a bare name, so the current folder decides where its files go. It is set
    // back afterwards because the tests use paths such as d/bad.cue.
    fs::current_path("d");
    // d/x (Track 01).bin, d/x (Track 02).bin: the data track, then 150 frames of pregap and 40
    // of sound.
    WriteAudioDisc("x", dataTrack, {{150, 40, 2}}, true);
    fs::current_path(dir.path());
  }

  TempFolder dir;
  Image dataTrack;
};

const char* const kTrack1 = "FILE \"x (Track 01).bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n"
                            "    INDEX 01 00:00:00\r\n";

// Five spellings of one disc, which must all give the same track 2: a pause of 150 frames and the
// same 40 frames of sound. Four take the pause from the distance between INDEX 00 and INDEX 01,
// 00:02:00 at 75 frames a second; the last states it with PREGAP over a file that holds the sound
// alone.
TEST_F(CueSheets, TheFormsRealToolsWriteAreReadAsTheirReadersReadThem) {
  const std::string absolute = (dir.path() / "d" / "x (Track 02).bin").string();
  struct Case {
    const char* what;
    std::string cue;
  };
  const Case cases[] = {
      {"lower-case keywords", "file \"x (Track 01).bin\" binary\r\n  track 01 mode2/2352\r\n"
                              "    index 01 00:00:00\r\nfile \"x (Track 02).bin\" binary\r\n"
                              "  track 02 audio\r\n    index 00 00:00:00\r\n    index 01 00:02:00\r\n"},
      {"carriage returns alone", "FILE \"x (Track 01).bin\" BINARY\r  TRACK 01 MODE2/2352\r"
                                 "    INDEX 01 00:00:00\rFILE \"x (Track 02).bin\" BINARY\r"
                                 "  TRACK 02 AUDIO\r    INDEX 00 00:00:00\r    INDEX 01 00:02:00\r"},
      {"an absolute path", std::string(kTrack1) + "FILE \"" + absolute +
                               "\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n"
                               "    INDEX 01 00:02:00\r\n"},
      {"a name in another case", std::string(kTrack1) + "FILE \"X (TRACK 02).BIN\" BINARY\r\n"
                                 "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n"
                                 "    INDEX 01 00:02:00\r\n"},
      {"PREGAP for the pause", std::string(kTrack1) + "FILE \"sound.bin\" BINARY\r\n"
                               "  TRACK 02 AUDIO\r\n    PREGAP 00:02:00\r\n"
                               "    INDEX 01 00:00:00\r\n"},
  };
  // The same count and seed as the track written in SetUp, so one copy serves as the expected
  // sound for every case.
  const Image sound = AudioFrames(40, 2);
  dir.Write("d\\sound.bin", sound);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cue = "d/c" + std::to_string(n) + ".cue";
    // The number goes up only here, so a sheet and its rip share it. Each case needs a new folder,
    // since ripcd refuses one that already holds a folder disc.
    const std::string rip = "rip" + std::to_string(n++);
    std::ofstream(cue, std::ios::binary) << c.cue;
    std::string said;
    ASSERT_EQ(Rip(cue, rip, said), 0) << said;
    // Source must follow Pregap directly. A pregap kept as a file of its own would put a
    // PregapSource line between them.
    EXPECT_NE(ReadText(rip + "/tracks.cti").find("\tPregap 150\r\n\tSource .\\audio\\TRACK02.WAV"),
              std::string::npos);
    const Image wav = ReadBytes(rip + "/audio/TRACK02.WAV");
    // Without 44 bytes the iterator on the next line would pass the end of the data.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_TRUE(Image(wav.begin() + 44, wav.end()) == sound);
    // Only the case with the absolute path contains this text. Its file does lie in the sheet's
    // folder, yet the note is expected, because it goes by how the sheet names the file.
    if (c.cue.find(absolute) != std::string::npos) {
      EXPECT_NE(said.find("outside the cue sheet's folder, as the sheet names it"),
                std::string::npos)
          << said;
    }
  }
}

// Each sheet has one thing wrong, and the message must point to the line where it shows. Apart
// from gone.bin, the files the sheets name are there, so a missing file cannot be what stops the
// other cases.
TEST_F(CueSheets, HostileOnesAreRefusedWithTheirLine) {
  fs::copy_file("d/x (Track 02).bin", "d/short.bin");
  // 100 frames, while the sheet puts INDEX 01 at 00:02:00, which is frame 150.
  fs::resize_file("d/short.bin", 100 * 2352);
  fs::copy_file("d/x (Track 02).bin", "d/odd.bin");
  // The copy has 190 frames, 150 of pregap and 40 of sound, so this makes it longer: 190 x 2352 +
  // 1000 = 447880, the size in the message.
  fs::resize_file("d/odd.bin", 190 * 2352 + 1000);
  fs::create_directory("elsewhere");
  // A complete file that can be opened, so the place where it lies is the only reason to refuse
  // it.
  fs::copy_file("d/x (Track 02).bin", "elsewhere/y.bin");
  const std::string track2 = "FILE \"x (Track 02).bin\" BINARY\r\n";
  struct Case {
    const char* what;
    std::string cue;
    std::string message;
  };
  const Case cases[] = {
      {"a track before its FILE", "TRACK 01 MODE2/2352\r\n  INDEX 01 00:00:00\r\n",
       "bad.cue:1: TRACK before any FILE line"},
      {"INDEX 00 after INDEX 01",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n"
                                       "    INDEX 00 00:00:00\r\n",
       "bad.cue:7: INDEX 00 out of order"},
      {"INDEX 01 before INDEX 00's time",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 00 00:02:00\r\n"
                                       "    INDEX 01 00:01:00\r\n",
       "bad.cue:7: INDEX 01 at 00:01:00 lies before the index above it"},
      {"a track of a file beginning before the one before it",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n"
                                       "  TRACK 03 AUDIO\r\n    INDEX 01 00:01:00\r\n",
       "bad.cue:8: INDEX 01 at 00:01:00 lies before track 2 of the same file begins"},
      {"tracks numbered down",
       std::string(kTrack1) + track2 + "  TRACK 01 AUDIO\r\n    INDEX 01 00:02:00\r\n",
       "bad.cue:5: TRACK 01: tracks are numbered 1 to 99, each above the one before"},
      {"a pregap longer than the file",
       std::string(kTrack1) + "FILE \"short.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
                              "    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n",
       "bad.cue:7: track 2's INDEX 01 at 00:02:00 lies at or past the end of d/short.bin (100 "
       "frames): its pregap is longer than the file"},
      {"a file of the wrong size",
       std::string(kTrack1) + "FILE \"odd.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
                              "    INDEX 01 00:02:00\r\n",
       "bad.cue:4: d/odd.bin holds 447880 bytes, not whole 2352-byte frames"},
      {"a path out of the cue sheet's folder",
       std::string(kTrack1) + "FILE \"../elsewhere/y.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
                              "    INDEX 01 00:02:00\r\n",
       "bad.cue:4: FILE \"../elsewhere/y.bin\" lies outside the cue sheet's folder"},
      {"a file that is not there",
       std::string(kTrack1) + "FILE \"gone.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
                              "    INDEX 01 00:02:00\r\n",
       "d/bad.cue names d/gone.bin, which cannot be opened (bad.cue:4)"},
      {"PREGAP after an INDEX",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n"
                                       "    PREGAP 00:02:00\r\n",
       "bad.cue:7: PREGAP after an INDEX"},
      {"a track without INDEX 01",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n" + track2,
       "bad.cue:7: track 2 has no INDEX 01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opening the stream empties the sheet of the case before, so a shorter text leaves no old
    // lines behind it.
    std::ofstream("d/bad.cue", std::ios::binary) << c.cue;
    std::string said;
    EXPECT_EQ(Rip("d/bad.cue", "out", said), 1);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    // All cases rip to the same folder, so something left by one refusal would also fail the cases
    // after it.
    EXPECT_FALSE(dir.Exists("out\\filelist.txt"));
    EXPECT_FALSE(dir.Exists("out\\audio"));
  }
}

} // namespace
} // namespace vellisk::testing
