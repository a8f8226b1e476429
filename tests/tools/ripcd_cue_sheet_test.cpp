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

// Gives each test a folder dir with a subfolder d that holds a data track and one audio track as
// two files. The tests write their sheets into d but name them from dir, as d/bad.cue, which is
// why the messages show that folder.
class CueSheets : public ::testing::Test {
protected:
  void SetUp() override {
    dataTrack = BuildGameDataTrack(dir);
    // A failed assertion here makes GoogleTest skip the test body, so no test runs on an empty
    // data track.
    ASSERT_FALSE(dataTrack.empty());
    fs::create_directory("d");
    // WriteAudioDisc is given a bare name and writes to the current directory, hence the step into
    // d; the step back below must follow, as the tests give their paths from dir.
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

// Each sheet describes the same disc, a pause of 150 frames and then the 40 frames of sound, so
// one set of checks does for all the forms: 00:02:00 is 2 * 75 = 150 frames.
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
  // This is the sound without the pause: the frames of a PREGAP line are in no file, so that case
  // has its INDEX 01 at 00:00:00.
  const Image sound = AudioFrames(40, 2);
  dir.Write("d\\sound.bin", sound);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // n grows after both names are made, so c0.cue goes with rip0. Each rip needs a folder of its
    // own, as ripcd refuses one that already holds a disc folder.
    const std::string cue = "d/c" + std::to_string(n) + ".cue";
    const std::string rip = "rip" + std::to_string(n++);
    // The stream is a temporary that closes at the end of the statement, so the sheet is complete
    // on disk when Rip reads it.
    std::ofstream(cue, std::ios::binary) << c.cue;
    std::string said;
    ASSERT_EQ(Rip(cue, rip, said), 0) << said;
    // Source right after Pregap means that no PregapSource line came between: this pause is kept
    // as a length, not as a WAV file of its own.
    EXPECT_NE(ReadText(rip + "/tracks.cti").find("\tPregap 150\r\n\tSource .\\audio\\TRACK02.WAV"),
              std::string::npos);
    const Image wav = ReadBytes(rip + "/audio/TRACK02.WAV");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_TRUE(Image(wav.begin() + 44, wav.end()) == sound);
    if (c.cue.find(absolute) != std::string::npos) {
      EXPECT_NE(said.find("outside the cue sheet's folder, as the sheet names it"),
                std::string::npos)
          << said;
    }
  }
}

TEST_F(CueSheets, HostileOnesAreRefusedWithTheirLine) {
  // The copies begin as 190 frames. short.bin keeps 100, fewer than the 150 of its pregap; odd.bin
  // grows by 1000 to 447880 bytes, 190 frames and a part of one.
  fs::copy_file("d/x (Track 02).bin", "d/short.bin");
  fs::resize_file("d/short.bin", 100 * 2352);
  fs::copy_file("d/x (Track 02).bin", "d/odd.bin");
  fs::resize_file("d/odd.bin", 190 * 2352 + 1000);
  // elsewhere lies beside d, so y.bin does exist: the refusal is for where it is, not for want of
  // a file.
  fs::create_directory("elsewhere");
  fs::copy_file("d/x (Track 02).bin", "elsewhere/y.bin");
  fs::create_directory("d/sub.bin");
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
       "d/bad.cue names d/gone.bin, which does not exist (bad.cue:4)"},
      {"a FILE that is a folder",
       std::string(kTrack1) + "FILE \"sub.bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
                              "    INDEX 01 00:02:00\r\n",
       "d/bad.cue names d/sub.bin, which is a folder, not a file (bad.cue:4)"},
      {"a FILE of samples in a WAV file",
       std::string(kTrack1) + "FILE \"x (Track 02).bin\" WAVE\r\n  TRACK 02 AUDIO\r\n"
                              "    INDEX 01 00:02:00\r\n",
       "bad.cue:4: FILE \"x (Track 02).bin\" is of type WAVE: ripcd reads tracks of raw 2352-byte "
       "sectors"},
      {"PREGAP after an INDEX",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 01 00:02:00\r\n"
                                       "    PREGAP 00:02:00\r\n",
       "bad.cue:7: PREGAP after an INDEX"},
      {"a track without INDEX 01",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n",
       "bad.cue:5: track 2 has no INDEX 01"},
      {"a track whose INDEX 00 and INDEX 01 lie in two files",
       std::string(kTrack1) + track2 + "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n" +
           "FILE \"short.bin\" BINARY\r\n    INDEX 01 00:00:00\r\n",
       "bad.cue:7: track 2 has its INDEX 00 in \"x (Track 02).bin\", and this FILE line begins "
       "another file before its INDEX 01: ripcd reads a track whose INDEX 00 and INDEX 01 lie in "
       "one file"},
      {"a FILE between a track and its indexes",
       std::string(kTrack1) + "  TRACK 02 AUDIO\r\n" + track2 + "    INDEX 01 00:02:00\r\n",
       "bad.cue:5: FILE begins another file after track 2's TRACK line, before any of its "
       "indexes"},
  };
  // The cases share the folder out. That works because a refusal leaves no rip there: a leftover
  // disc folder would make the next case fail with another message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream("d/bad.cue", std::ios::binary) << c.cue;
    std::string said;
    EXPECT_EQ(Rip("d/bad.cue", "out", said), 1);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_FALSE(dir.Exists("out\\filelist.txt"));
    EXPECT_FALSE(dir.Exists("out\\audio"));
  }
}

// A MOTOROLA file holds its samples high byte first: the WAV and the rebuilt disc get them low
// byte first, as a BINARY file and every WAV hold them, so the rebuilt disc plays the same sound.
TEST_F(CueSheets, AMotorolaFilesSamplesAreSwappedIntoTheWavAndTheRebuiltDisc) {
  // Swaps the bytes of each 16-bit sample, so 34 12 becomes 12 34, in the pause as in the sound. A
  // frame is 2352 bytes, an even number, so no byte is left over.
  Image swapped = ReadBytes("d/x (Track 02).bin");
  for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  dir.Write("d\\moto.bin", swapped);
  std::ofstream("d/moto.cue", std::ios::binary)
      << kTrack1
      << "FILE \"moto.bin\" MOTOROLA\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n"
         "    INDEX 01 00:02:00\r\n";
  // The same disc described by the unswapped file: it serves as the reference for the rebuilt disc
  // and is not ripped itself.
  std::ofstream("d/x.cue", std::ios::binary)
      << kTrack1
      << "FILE \"x (Track 02).bin\" BINARY\r\n  TRACK 02 AUDIO\r\n    INDEX 00 00:00:00\r\n"
         "    INDEX 01 00:02:00\r\n";
  std::string said;
  ASSERT_EQ(Rip("d/moto.cue", "rip", said), 0) << said;
  EXPECT_NE(said.find("(its MOTOROLA file's samples, high byte first, written low byte first"),
            std::string::npos)
      << said;
  const Image wav = ReadBytes("rip/audio/TRACK02.WAV");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_TRUE(Image(wav.begin() + 44, wav.end()) == AudioFrames(40, 2));
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  const auto original = ReadAudioDisc("d/x.cue");
  const auto rebuilt = ReadAudioDisc("rip/disc.cue");
  // Both sizes must be known before index 1 is used: entry 0 is the data track, entry 1 the audio
  // track.
  ASSERT_EQ(rebuilt.size(), 2u);
  ASSERT_EQ(original.size(), 2u);
  EXPECT_EQ(rebuilt[1].pregapFrames, 150u);
  EXPECT_TRUE(rebuilt[1].bytes == original[1].bytes);
  // The rebuilt disc holds its samples low byte first, so a sheet that said MOTOROLA would have
  // its reader swap them into noise.
  EXPECT_EQ(ReadText("rip/disc.cue").find("MOTOROLA"), std::string::npos);
}

} // namespace
} // namespace vellisk::testing
