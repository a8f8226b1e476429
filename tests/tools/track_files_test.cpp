// The names and cue sheets of stripiso's one file per track: dumps count their tracks with one digit
// on a disc of fewer than ten tracks and with two from ten on.
#include "tools/stripiso/track_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellisk::stripiso {
namespace {

TEST(TrackFiles, NamesTracksAsDumpsDo) {
  struct Case {
    const char* output;
    int number, tracks;
    const char* name;
  };
  const Case cases[] = {
      {"disc.bin", 1, 1, "disc (Track 1).bin"},
      {"disc.bin", 9, 9, "disc (Track 9).bin"},
      {"disc.bin", 1, 10, "disc (Track 01).bin"},
      {"disc.bin", 10, 10, "disc (Track 10).bin"},
      {".\\out\\game.v1.bin", 2, 3, ".\\out\\game.v1 (Track 2).bin"},
      {"out.d/disc", 3, 12, "out.d/disc (Track 03)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + std::string(" ") + std::to_string(c.number) + "/" +
                 std::to_string(c.tracks));
    EXPECT_EQ(TrackFileName(c.output, c.number, c.tracks), c.name);
  }
}

// The cue sheet names each file as the tracks were named, with the indexes in the file's own time.
TEST(TrackFiles, PerTrackCueSheetNamesEveryFileAtNineAndTenTracks) {
  for (const int count : {9, 10}) {
    SCOPED_TRACE(count);
    cdxa::ImageFacts facts;
    facts.sectorCount = 300;
    facts.audioTracks.assign(size_t(count - 1), cdxa::ImageTrack{150, 75, 0});
    std::vector<std::string> names;
    for (int n = 1; n <= count; ++n) names.push_back(TrackFileName("disc.bin", n, count));
    const std::string cue = PerTrackCueSheetText(facts, names);
    const std::string last = count == 9 ? "disc (Track 9).bin" : "disc (Track 10).bin";
    const std::string first = count == 9 ? "disc (Track 1).bin" : "disc (Track 01).bin";
    EXPECT_EQ(cue.find("FILE \"" + first + "\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 "
                       "00:00:00\r\n"),
              0u)
        << cue;
    char track[8];
    std::snprintf(track, sizeof(track), "%02d", count);
    EXPECT_NE(cue.find("FILE \"" + last + "\" BINARY\r\n  TRACK " + track +
                       " AUDIO\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n"),
              std::string::npos)
        << cue;
  }
}

} // namespace
} // namespace vellisk::stripiso
