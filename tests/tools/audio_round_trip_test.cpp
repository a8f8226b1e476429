// Discs with audio tracks, made by the test as a cue sheet with one file or one file per track,
// ripped and built again: every track comes back byte for byte with its pregap, the cue sheet
// lists the same tracks and indexes, and a track that the user replaced by one of another length
// moves the tracks after it in the cue sheet and in the lead-in's table of contents alike.
// Every track's hashes go through rip and rebuild alike.
#include "tests/harness/temp_folder.h"
#include "tests/tools/audio_image.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/foreign_image.h"
#include "tests/tools/game_build.h"
#include "tests/tools/same_volume.h"
#include "tools/cdxa/original_image.h"
#include "tools/ripcd/ripcd_command.h"
#include "tools/stripiso/stripiso_command.h"
#include "tools/system/tool_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

using Image = std::vector<uint8_t>;

std::string Time(size_t frames) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02u:%02u:%02u", unsigned(frames / 4500),
                unsigned(frames / 75 % 60), unsigned(frames % 75));
  return text;
}

class AudioRoundTrip : public ::testing::Test {
protected:
  void SetUp() override {
    dataTrack = BuildGameDataTrack(dir);
    ASSERT_FALSE(dataTrack.empty());
  }

  // The disc as `folder`/x.cue, ripped into `rip` and built there again.
  std::string MakeRipAndRebuild(const std::string& folder, const std::vector<AudioTrackShape>& shape,
                                bool perTrack, const std::string& rip) {
    fs::create_directories(folder);
    fs::current_path(folder);
    const std::string cue = folder + "/" + WriteAudioDisc("x", dataTrack, shape, perTrack);
    fs::current_path(dir.path());
    EXPECT_EQ(Rip(cue, rip, said), 0) << said;
    EXPECT_EQ(BuildGame(dir.path() / rip, dir.AppPath() + "\\" + rip, 0), "");
    return cue;
  }

  // stripiso's other form of the same disc.img: one file per track.
  void StripPerTrack(const std::string& folder) {
    fs::current_path(folder);
    std::ostringstream out, err;
    EXPECT_EQ(stripiso::RunStripiso({"-tracks", "s", "2352", "disc.img", ".\\disc.bin"}, out, err),
              0)
        << err.str();
    fs::current_path(dir.path());
  }

  TempFolder dir;
  Image dataTrack;
  std::string said;
};

void ExpectSameTracks(const std::vector<ImageTrack>& original,
                      const std::vector<ImageTrack>& rebuilt) {
  ASSERT_EQ(rebuilt.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) {
    SCOPED_TRACE("track " + std::to_string(original[i].number));
    EXPECT_EQ(rebuilt[i].number, original[i].number);
    EXPECT_EQ(rebuilt[i].audio, original[i].audio);
    EXPECT_EQ(rebuilt[i].pregapFrames, original[i].pregapFrames);
    ASSERT_EQ(rebuilt[i].bytes.size(), original[i].bytes.size());
    if (original[i].audio)
      EXPECT_TRUE(rebuilt[i].bytes == original[i].bytes);
    else
      ExpectSameVolume(RawDisc(original[i].bytes), RawDisc(rebuilt[i].bytes));
  }
}

TEST_F(AudioRoundTrip, EveryTrackComesBackByteForByteInOneFileAndOneFilePerTrack) {
  const std::vector<AudioTrackShape> one = {{0, 40, 1}};
  const std::vector<AudioTrackShape> three = {{150, 30, 2}, {0, 20, 3}, {75, 25, 4}};
  struct Case {
    const char* what;
    std::vector<AudioTrackShape> shape;
    bool perTrack;
  };
  const Case cases[] = {{"one track without a pregap, one file", one, false},
                        {"one track with a pregap, a file per track", {{150, 40, 1}}, true},
                        {"three tracks, one file", three, false},
                        {"three tracks, a file per track", three, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = "src" + std::to_string(n), rip = "rip" + std::to_string(n++);
    const std::string cue = MakeRipAndRebuild(source, c.shape, c.perTrack, rip);
    const auto original = ReadAudioDisc(cue);
    ASSERT_EQ(original.size(), c.shape.size() + 1);
    EXPECT_NE(said.find("audio with " + std::to_string(c.shape.size()) + " audio track(s)"),
              std::string::npos)
        << said;
    ExpectSameTracks(original, ReadAudioDisc(rip + "/disc.cue"));
    // original.txt gives each file of the image with its size and SHA-1 (taken from the dump's
    // hashes where a file is one track or the whole image), as the file itself gives them.
    std::string fault;
    const cdxa::OriginalImage record = cdxa::ReadOriginalImage(ReadText(rip + "/original.txt"), fault);
    ASSERT_EQ(fault, "");
    EXPECT_EQ(record.files.size(), c.perTrack ? original.size() : 1u);
    for (const cdxa::OriginalFile& file : record.files) {
      uint64_t size = 0;
      EXPECT_EQ(file.sha1, toolsystem::Sha1OfFile(file.path, size)) << file.path;
      EXPECT_EQ(file.size, size) << file.path;
    }
    StripPerTrack(rip);
    ExpectSameTracks(original, ReadAudioDisc(rip + "/disc.cue"));
    EXPECT_TRUE(dir.Exists(rip + "\\disc (Track " + std::to_string(c.shape.size() + 1) + ").bin"));
  }
}

TEST_F(AudioRoundTrip, AReplacedTrackOfAnotherLengthMovesTheLaterTracksInTheCueAndTheToc) {
  const std::vector<AudioTrackShape> three = {{150, 30, 2}, {0, 20, 3}, {75, 25, 4}};
  const std::string cue = MakeRipAndRebuild("src", three, false, "rip");
  const auto original = ReadAudioDisc(cue);
  const Image longer = AudioFrames(130, 9); // 30 frames become 130
  dir.Write("rip\\audio\\TRACK02.WAV", WavFile(longer));
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");

  const auto rebuilt = ReadAudioDisc("rip/disc.cue");
  ASSERT_EQ(rebuilt.size(), 4u);
  Image second(150 * 2352, 0);
  second.insert(second.end(), longer.begin(), longer.end());
  EXPECT_TRUE(rebuilt[1].bytes == second);
  EXPECT_TRUE(rebuilt[2].bytes == original[2].bytes);
  EXPECT_TRUE(rebuilt[3].bytes == original[3].bytes);
  // The cue sheet's INDEX 01 of each track, in disc time (sector 0 at 00:02:00), is the lead-in's.
  const std::string cueText = ReadText("rip/disc.cue");
  const std::string toc = ReadText("rip/CDW900E.TOC");
  size_t at = 0;
  for (size_t i = 0; i < rebuilt.size(); ++i) {
    const size_t start = at / 2352 + rebuilt[i].pregapFrames;
    SCOPED_TRACE("track " + std::to_string(i + 1));
    EXPECT_NE(cueText.find("INDEX 01 " + Time(start)), std::string::npos) << cueText;
    char point[8];
    std::snprintf(point, sizeof(point), "%02u", unsigned(i + 1));
    EXPECT_NE(toc.find(std::string("POINT ") + point + " CONTROL " + (i == 0 ? "4" : "0") +
                       " START " + Time(150 + start)),
              std::string::npos)
        << toc;
    at += rebuilt[i].bytes.size();
  }
  EXPECT_NE(toc.find("POINT A1 CONTROL 0 LAST 04\r\n"), std::string::npos) << toc;
  EXPECT_NE(toc.find("POINT A2 CONTROL 0 START " + Time(150 + at / 2352)), std::string::npos) << toc;
  // Track 3 begins 100 frames later than it did.
  size_t before = 0;
  for (size_t i = 0; i < 2; ++i) before += original[i].bytes.size() / 2352;
  EXPECT_NE(cueText.find("TRACK 03 AUDIO\r\n    INDEX 01 " + Time(before + 100)),
            std::string::npos)
      << cueText;
}

// An image that cannot be read leaves no track file of an earlier build that could pass for this
// build's.
TEST_F(AudioRoundTrip, APerTrackStripOfNoImageRemovesTheTrackFilesOfAnEarlierOne) {
  MakeRipAndRebuild("src", {{150, 30, 2}, {0, 20, 3}}, false, "rip");
  StripPerTrack("rip");
  ASSERT_TRUE(dir.Exists("rip\\disc (Track 3).bin"));
  dir.Write("rip\\disc.img", "no image");
  fs::current_path("rip");
  std::ostringstream out, err;
  EXPECT_EQ(stripiso::RunStripiso({"-tracks", "s", "2352", "disc.img", "disc.bin"}, out, err), 1);
  fs::current_path(dir.path());
  EXPECT_NE(err.str().find("disc (Track 1).bin and disc (Track 2).bin and disc (Track 3).bin"),
            std::string::npos)
      << err.str();
  for (const char* name : {"disc.cue", "disc (Track 1).bin", "disc (Track 2).bin",
                           "disc (Track 3).bin"})
    EXPECT_FALSE(dir.Exists(std::string("rip\\") + name)) << name;
}

// A volume whose records point at its audio tracks (DA files, as games that play music by file
// have them): each record keeps pointing at its track's INDEX 01 through the rip and the rebuild,
// and moves with its track.
TEST_F(AudioRoundTrip, DaRecordsFollowTheirTracks) {
  dir.Write("game\\disc\\MUSIC\\NOTES.TXT", "two tracks");
  dir.Write("game\\a2.wav", WavFile(AudioFrames(30, 2)));
  dir.Write("game\\a3.wav", WavFile(AudioFrames(20, 3)));
  dir.Write("game\\tracks.cti", "Track AUDIO\r\n\tPregap 150\r\n\tSource a2.wav\r\n"
                                "\tRecord \\MUSIC\\TRACK02.DA\r\nEndTrack\r\n"
                                "Track AUDIO\r\n\tSource a3.wav\r\n"
                                "\tRecord \\MUSIC\\TRACK03.DA\r\nEndTrack\r\n");
  ASSERT_EQ(BuildGame(dir.path() / "game", dir.AppPath() + "\\game", 0), "");
  // Each record names its track's INDEX 01 (sectors counted from the data track's first) and its
  // frames as 2048-byte blocks, with the CD-DA attribute.
  const auto expectRecords = [](const std::string& folder, uint32_t frames2) {
    const auto tracks = ReadAudioDisc(folder + "/disc.cue");
    ASSERT_EQ(tracks.size(), 3u);
    const RawDisc disc(ReadBytes(folder + "/disc.bin"));
    const uint32_t data = uint32_t(tracks[0].bytes.size() / 2352);
    const uint32_t starts[] = {data + 150, data + 150 + frames2};
    const uint32_t lengths[] = {frames2 * 2048, 20 * 2048};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(folder + " track " + std::to_string(i + 2));
      const DiscEntry* record = disc.Find("/MUSIC/TRACK0" + std::to_string(i + 2) + ".DA");
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->start, starts[i]);
      EXPECT_EQ(record->size, lengths[i]);
      EXPECT_EQ(record->xaAttributes & 0x4000, 0x4000);
    }
  };
  expectRecords("game", 30);
  std::string said;
  ASSERT_EQ(Rip("game/disc.cue", "rip", said), 0) << said;
  EXPECT_NE(said.find("the DA record \\MUSIC\\TRACK03.DA points at it and follows it"),
            std::string::npos)
      << said;
  EXPECT_FALSE(dir.Exists("rip\\disc\\MUSIC\\TRACK02.DA"));
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  expectRecords("rip", 30);
  ExpectSameVolume(RawDisc(ReadBytes("game/disc.bin")), RawDisc(ReadBytes("rip/disc.bin")));
  dir.Write("rip\\audio\\TRACK02.WAV", WavFile(AudioFrames(130, 9)));
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  expectRecords("rip", 130);
}

// A disc mastered by another tool, whose data track runs past its volume by another count of
// empty sectors than the shipped disc.cti's PostGap 150, with DA records of its own writing: the
// unchanged rip rebuilds to the same bytes in every track, so each record still points at its
// track's INDEX 01.
TEST_F(AudioRoundTrip, DaRecordsPointAtTheirTracksWhateverTheDataTrackRunsPastItsVolume) {
  const std::vector<AudioTrackShape> shape = {{150, 30, 2}, {0, 20, 3}};
  for (const uint32_t past : {0u, 300u}) {
    SCOPED_TRACE(std::to_string(past) + " sectors past the volume");
    ForeignImage image;
    image.folders = {"MUSIC"};
    const std::string cnf = "BOOT = cdrom:\\SLPS_999.99;1\r\n";
    ForeignFile file;
    file.path = "SYSTEM.CNF";
    file.bytes.assign(cnf.begin(), cnf.end());
    file.sector = 25;
    image.files.push_back(file);
    file.path = "SLPS_999.99";
    file.bytes = Pattern(9000, 1);
    file.sector = 30;
    image.files.push_back(file); // the volume ends at sector 35
    image.trackSectors = 35 + past;
    uint32_t at = image.trackSectors;
    for (size_t i = 0; i < shape.size(); ++i) {
      ForeignFile record;
      record.path = "MUSIC\\TRACK0" + std::to_string(i + 2) + ".DA";
      record.audioRecord = true;
      record.sector = at + shape[i].pregapFrames;
      record.recordedSize = shape[i].frames * 2048;
      record.xaAttributes = 0x4555;
      image.files.push_back(record);
      at += shape[i].pregapFrames + shape[i].frames;
    }
    const std::string source = "src" + std::to_string(past), rip = "rip" + std::to_string(past);
    fs::create_directories(source);
    fs::current_path(source);
    const std::string cue = source + "/" + WriteAudioDisc("x", image.Build(), shape, false);
    fs::current_path(dir.path());
    ASSERT_EQ(Rip(cue, rip, said), 0) << said;
    EXPECT_NE(said.find("the DA record \\MUSIC\\TRACK03.DA points at it and follows it"),
              std::string::npos)
        << said;
    ASSERT_EQ(BuildGame(dir.path() / rip, dir.AppPath() + "\\" + rip, 0), "");
    const Image original = ReadBytes(source + "/x.bin");
    const Image rebuilt = ReadBytes(rip + "/disc.bin");
    EXPECT_EQ(rebuilt.size(), original.size());
    EXPECT_TRUE(rebuilt == original);
    const RawDisc disc(rebuilt);
    const DiscEntry* second = disc.Find("/MUSIC/TRACK02.DA");
    const DiscEntry* third = disc.Find("/MUSIC/TRACK03.DA");
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->start, 35 + past + 150);
    EXPECT_EQ(third->start, 35 + past + 150 + 30);
  }
}

// A disc.cti of an earlier build, which takes in neither keep.txt nor tracks.cti, left in the
// folder a rip goes into: ripcd keeps it and says the folder cannot build (status 1), and the
// rebuild refuses it rather than build a disc without the audio tracks and the kept facts.
TEST_F(AudioRoundTrip, ADiscCtiThatTakesInNoKeepTxtOrTracksCtiIsNamedAndRefused) {
  std::string older, keepOnly;
  std::istringstream shipped(DefaultDescriptionText());
  for (std::string line; std::getline(shipped, line);) {
    const bool keep = line.find("OptionalKeep") != std::string::npos;
    const bool tracks = line.find("OptionalInclude .\\tracks.cti") != std::string::npos;
    if (!keep && !tracks) older += line + "\n";
    if (!tracks) keepOnly += line + "\n";
  }
  ASSERT_NE(older, keepOnly);
  // The programs of a build beside a ripcd of the test's: what the rip's folder lacks is copied.
  for (const char* program : {"bin\\vellisk", "bin\\buildcd", "bin\\stripiso", "bin\\sectrim"})
    dir.Write(program, "a program");
  dir.Write("bin\\disc.cti", DefaultDescriptionText());
  fs::create_directories("src");
  fs::current_path("src");
  const std::string cue = "src/" + WriteAudioDisc("x", dataTrack, {{150, 30, 2}}, false);
  fs::current_path(dir.path());
  dir.Write("rip\\disc.cti", older);
  std::ostringstream out, err;
  EXPECT_EQ(ripcd::RunRipcd({cue, "rip"}, out, err, (dir.path() / "bin" / "ripcd").string()), 1);
  const std::string description = (fs::path("rip") / "disc.cti").string();
  for (const std::string& said :
       {description + " takes in no .\\keep.txt, which this folder holds: the rebuild would lose "
                      "what ripcd kept of the original disc",
        description +
            " takes in no .\\tracks.cti, which this folder holds: the rebuild would "
            "lose the disc's audio tracks. Add the line \"OptionalInclude .\\tracks.cti\" "
            "after the EndTrack of its Track XA block"})
    EXPECT_NE(err.str().find("ripcd: the folder cannot build yet: " + said), std::string::npos)
        << err.str();
  EXPECT_EQ(ReadText("rip/disc.cti"), older);

  struct Case {
    const std::string& description;
    std::string refusal;
  };
  const Case cases[] = {
      {older, "buildcd: disc.cti takes in no .\\keep.txt, which this folder holds: the rebuild "
              "would lose what ripcd kept of the original disc (the descriptor, the records' "
              "fields and dates, raw sectors). Add the line \"OptionalKeep .\\keep.txt\" in its "
              "Track XA block, as the shipped disc.cti has it, or remove keep.txt to build a disc "
              "of the build's own bytes"},
      {keepOnly, "buildcd: disc.cti takes in no .\\tracks.cti, which this folder holds"},
      {DefaultDescriptionText(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    dir.Write("rip\\disc.cti", c.description);
    const std::string problems = BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0);
    if (c.refusal.empty()) {
      EXPECT_EQ(problems, "");
      ExpectSameTracks(ReadAudioDisc(cue), ReadAudioDisc("rip/disc.cue"));
    } else {
      EXPECT_NE(problems.find(c.refusal), std::string::npos) << problems;
      EXPECT_FALSE(dir.Exists("rip\\disc.img"));
    }
  }
}

// Each audio source is checked before anything is written: a format that is no CD audio is
// refused with its line, a source that is not whole frames is padded with silence and said.
TEST_F(AudioRoundTrip, AudioSourcesAreCheckedWithTheirLine) {
  struct Case {
    const char* what;
    Image source;
    std::string said; // in the build's messages
    bool builds;
  };
  const Image frames = AudioFrames(10, 5);
  Image riffOther = WavFile(frames);
  riffOther[8] = 'A'; // "AAVE"
  Image cut = WavFile(frames);
  cut.resize(cut.size() - 100);
  const Case cases[] = {
      {"8-bit", WavFile(frames, 8), "tracks.cti:3: \"a.wav\" is 8-bit, 2 channel(s), 44100 Hz", false},
      {"mono", WavFile(frames, 16, 1), "is 16-bit, 1 channel(s), 44100 Hz", false},
      {"48 kHz", WavFile(frames, 16, 2, 48000), "is 16-bit, 2 channel(s), 48000 Hz", false},
      {"a RIFF file of another kind", riffOther, "is a RIFF file but no WAV file", false},
      {"a data chunk cut short", cut, "is cut short: its data chunk gives 23520 bytes", false},
      {"no frames", WavFile({}), "\"a.wav\" holds no frames", false},
      {"raw frames and a half", Image(frames.begin(), frames.end() - 1176),
       "tracks.cti:3: warning: Source \"a.wav\" holds 22344 bytes of frames, not whole 2352-byte "
       "frames: padded with 1176 bytes of silence",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("game\\a.wav", c.source);
    dir.Write("game\\tracks.cti", "Track AUDIO\r\n\tPregap 150\r\n\tSource a.wav\r\nEndTrack\r\n");
    const std::string problems = BuildGame(dir.path() / "game", dir.AppPath() + "\\game", 0);
    EXPECT_EQ(problems.empty(), c.builds) << problems;
    const std::string log = ReadText("game/disc.log");
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    if (c.builds) {
      const auto tracks = ReadAudioDisc("game/disc.cue");
      ASSERT_EQ(tracks.size(), 2u);
      Image expected(150 * 2352, 0);
      expected.insert(expected.end(), c.source.begin(), c.source.end());
      expected.resize(expected.size() + 1176, 0);
      EXPECT_TRUE(tracks[1].bytes == expected);
    } else {
      EXPECT_FALSE(dir.Exists("game\\disc.img"));
    }
  }
}

} // namespace
} // namespace vellisk::testing

namespace vellisk::testing {
namespace {

std::string LineWith(const std::string& text, const std::string& start) {
  const size_t at = text.find(start);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find_first_of("\r\n", at) - at);
}

std::string DatRom(const std::string& name, const std::vector<uint8_t>& bytes) {
  toolsystem::ContentHasher hasher;
  hasher.Add(bytes.data(), bytes.size());
  const toolsystem::ContentDigest d = hasher.Finish();
  char crc[9];
  std::snprintf(crc, sizeof(crc), "%08x", d.crc32);
  return "<rom name=\"" + name + "\" size=\"" + std::to_string(d.size) + "\" crc=\"" + crc +
         "\" md5=\"" + toolsystem::HexOf(d.md5, 16) + "\" sha1=\"" + toolsystem::HexOf(d.sha1, 20) +
         "\"/>\n";
}

// ripcd prints each track's hashes as its dump file holds it and keeps them; the rebuild prints
// the same for the disc it wrote and says that every track matches, or which one does not; a dat
// file that lists the dump's tracks is matched, one that lists another track is not.
TEST_F(AudioRoundTrip, TheHashesOfEveryTrackGoThroughRipAndRebuild) {
  const std::vector<AudioTrackShape> three = {{150, 30, 2}, {0, 20, 3}, {75, 25, 4}};
  const std::string cue = MakeRipAndRebuild("src", three, true, "rip");
  const auto original = ReadAudioDisc(cue);
  ASSERT_EQ(original.size(), 4u);
  const std::string log = ReadText("rip/disc.log");
  for (int track = 1; track <= 4; ++track) {
    SCOPED_TRACE(track);
    const std::string ripped = LineWith(said, "ripcd: track " + std::to_string(track) + ": ");
    ASSERT_FALSE(ripped.empty()) << said;
    EXPECT_NE(ripped.find(std::to_string(original[size_t(track - 1)].bytes.size()) + " bytes"),
              std::string::npos)
        << ripped;
    // The rebuilt disc's line says the same of the same track.
    EXPECT_EQ(LineWith(log, "stripiso: track " + std::to_string(track) + ": ").substr(8),
              ripped.substr(5));
  }
  EXPECT_NE(log.find("stripiso: every track matches the original (.\\original-hashes.txt)"),
            std::string::npos)
      << log;
  EXPECT_TRUE(dir.Exists("rip\\original-hashes.txt"));

  std::string dat = "<datafile><game name=\"X (Europe)\">\n";
  for (size_t i = 0; i < original.size(); ++i)
    dat += DatRom("X (Track " + std::to_string(i + 1) + ").bin", original[i].bytes);
  dat += "<rom name=\"X.cue\" size=\"1\" crc=\"00000000\"/>\n</game></datafile>\n";
  dir.Write("good.dat", dat);
  std::vector<uint8_t> other = original[2].bytes;
  other[100] ^= 1;
  std::string otherDat = dat;
  const std::string third = DatRom("X (Track 3).bin", original[2].bytes);
  otherDat.replace(otherDat.find(third), third.size(), DatRom("X (Track 3).bin", other));
  dir.Write("other.dat", otherDat);
  for (const char* name : {"good.dat", "other.dat"}) {
    SCOPED_TRACE(name);
    std::ostringstream out, err;
    ASSERT_EQ(ripcd::RunRipcd({"--dat", name, "--replace", cue, "rip2"}, out, err), 0) << err.str();
    const std::string expected =
        name == std::string("good.dat")
            ? "ripcd: good.dat: every track matches \"X (Europe)\" (4 tracks)\n"
            : "ripcd: other.dat: no entry matches every track; \"X (Europe)\" matches 3 of 4\n"
              "ripcd: track 3 does not match \"X (Track 3).bin\"";
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
  }

  dir.Write("rip\\audio\\TRACK03.WAV", WavFile(AudioFrames(20, 9)));
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 0), "");
  const std::string changed = ReadText("rip/disc.log");
  EXPECT_NE(changed.find("stripiso: the disc differs from the original (.\\original-hashes.txt):"),
            std::string::npos)
      << changed;
  EXPECT_NE(changed.find("stripiso:   track 3 differs: "), std::string::npos) << changed;
  EXPECT_EQ(changed.find("track 2 differs"), std::string::npos) << changed;
}

} // namespace
} // namespace vellisk::testing
