// The Track AUDIO blocks of a description and OptionalInclude, as the reader takes them: what a
// block holds, and each fault refused with its file and line.
#include "tools/buildcd/description_reader.h"
#include "tools/buildcd/disc_capacity.h"

#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellisk::buildcd {
namespace {

using testing::TempFolder;

// A disc of one data track whose volume is the smallest the grammar takes (lines 1 to 11);
// `between` stands between the data track and the lead-out (3 lines), `last` after the lead-out.
std::string DiscWith(const std::string& between, const std::string& last = "") {
  return "Disc CDROMXA_PSX\nTrack XA\nVolume ISO9660\nPrimaryVolume\nLpath\nMpath\nHierarchy\n"
         "EndHierarchy\nEndPrimaryVolume\nEndVolume\nEndTrack\n" +
         between + "LeadOut XA\nEmpty 150\nEndTrack\n" + last + "EndDisc\n";
}

TEST(AudioDescription, TracksAreReadInOrderWithTheirGapsSourcesAndRecords) {
  TempFolder dir;
  dir.Write("tracks.cti", "Track AUDIO\n\tPregap 150\n\tSource \"music\\one two.wav\"\n"
                          "\tRecord \\MUSIC\\TRACK02.DA\nEndTrack\n"
                          "Track AUDIO\n\tPregap 75\n\tPregapSource pre.wav\n\tSource three.bin\n"
                          "\tPostGap 150\nEndTrack\n");
  // The second include names a file that is not written, and the description must still be read
  // without an error.
  dir.Write("d.cti", DiscWith("OptionalInclude tracks.cti\nOptionalInclude none.cti\n"));
  const DiscDescription disc = ReadDescription("d.cti");
  ASSERT_EQ(disc.audioTracks.size(), 2u);
  const AudioTrackDescription& first = disc.audioTracks[0];
  EXPECT_EQ(first.pregapSectors, 150u);
  EXPECT_EQ(first.source, "music\\one two.wav");
  EXPECT_EQ(first.sourceOrigin.file, "tracks.cti");
  EXPECT_EQ(first.sourceOrigin.line, 3);
  EXPECT_TRUE(first.pregapSource.empty());
  EXPECT_EQ(first.postGapSectors, 0u);
  ASSERT_EQ(first.records.size(), 1u);
  EXPECT_EQ(first.records[0].first, "\\MUSIC\\TRACK02.DA");
  const AudioTrackDescription& second = disc.audioTracks[1];
  EXPECT_EQ(second.pregapSectors, 75u);
  EXPECT_EQ(second.pregapSource, "pre.wav");
  EXPECT_EQ(second.source, "three.bin");
  EXPECT_EQ(second.postGapSectors, 150u);
  EXPECT_EQ(disc.leadOutSectors, 150u);
}

TEST(AudioDescription, AFaultNamesItsFileAndLine) {
  struct Case {
    const char* what;
    std::string disc;
    std::string message;
  };
  const std::string track = "Track AUDIO\nSource a.wav\nEndTrack\n";
  const Case cases[] = {
      {"before the data track",
       "Disc CDROMXA_PSX\n" + track, "d.cti:2: a Track AUDIO stands after the data track"},
      {"after the lead-out", DiscWith("", track),
       "d.cti:15: a Track AUDIO stands after the data track (Track XA) and before LeadOut"},
      {"no Source", DiscWith("Track AUDIO\nPregap 150\nEndTrack\n"),
       "d.cti:12: the Track AUDIO has no Source"},
      {"Pregap after Source", DiscWith("Track AUDIO\nSource a.wav\nPregap 150\nEndTrack\n"),
       "d.cti:14: Pregap stands once, first, in a Track AUDIO"},
      {"two sources", DiscWith("Track AUDIO\nSource a.wav\nSource b.wav\nEndTrack\n"),
       "d.cti:14: Source stands once, before PostGap, in a Track AUDIO"},
      {"PregapSource without Pregap", DiscWith("Track AUDIO\nPregapSource p.wav\nSource a.wav\nEndTrack\n"),
       "d.cti:13: PregapSource needs a Pregap of its sectors"},
      {"a count that is no count", DiscWith("Track AUDIO\nPregap two\nSource a.wav\nEndTrack\n"),
       "d.cti:13: Pregap needs a count of sectors, not \"two\""},
      {"an unknown keyword", DiscWith("Track AUDIO\nSource a.wav\nIndex 1\nEndTrack\n"),
       "d.cti:14: unknown keyword \"Index\" in the Track AUDIO"},
      {"OptionalInclude of a folder", DiscWith("OptionalInclude sub\n"),
       "d.cti:12: Include \"sub\" is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // Needed by the last row only: OptionalInclude passes over a file that does not exist, but a
    // folder of that name is a fault.
    std::filesystem::create_directory(dir.path() / "sub");
    dir.Write("d.cti", c.disc);
    try {
      ReadDescription("d.cti");
      // Reached only when the reader accepted the text, since a fault leaves the try block by
      // exception.
      ADD_FAILURE() << "no error";
    } catch (const DescriptionError& error) {
      // Only the start of the message is compared, so a row may stop early, as the first one does.
      EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
    }
  }
}

// The audio tracks stand between the data track and the lead-out: they count towards the last
// address and the 80 minutes alike.
TEST(AudioDescription, AudioTracksCountInTheDiscsCapacity) {
  DiscDescription disc;
  disc.trackOrigin = {"d.cti", 5};
  disc.postGapSectors = 150;
  disc.leadOutSectors = 150;
  // The track has 1000 + 150 = 1150 sectors. With 448550 of audio and 150 of lead-out that makes
  // 449850, and addresses start 150 sectors (two seconds) in, so the end is 450000, or 100:00:00,
  // and the last sector used is 99:59:74.
  CheckDiscAddresses(disc, 1000, 448550); // the lead-out ends at 99:59:74
  try {
    // One sector more puts the lead-out at 1150 + 448551 + 150 = 449851, which is 99:58:01, and
    // its end 150 later at 100:00:01. The position before the message comes from trackOrigin.
    CheckDiscAddresses(disc, 1000, 448551);
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& error) {
    EXPECT_EQ(std::string(error.what()),
              "d.cti:5: the track of 1150 sectors and the audio tracks' 448551 puts the lead-out at "
              "99:58:01 and its end at 100:00:01, past 99:59:74, the last address that a disc's two "
              "minute digits carry");
  }
  cdxa::ImageFacts facts;
  facts.sectorCount = 1150;
  // 1150 + 150 + 300000 + 58550 = 359850 sectors, and with the 150 before the first address
  // 360000, which is 80 × 4500 frames. No warning is an empty string.
  facts.audioTracks = {{150, 300000, 0}, {0, 58550, 0}};
  EXPECT_EQ(LengthWarning(facts), ""); // 80 minutes to the sector
  // A single postgap sector tips it over to 360001, or 80:00:01, so postgaps count as well.
  facts.audioTracks[1].postgapSectors = 1;
  EXPECT_EQ(LengthWarning(facts).rfind("warning: the last track runs to 80:00:01, past the 80 minutes", 0), 0u);
}

} // namespace
} // namespace vellisk::buildcd
