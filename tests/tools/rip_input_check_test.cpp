// A rip's keep.txt and tracks.cti in the folder a build runs in: refused unless the description
// takes each in, by its Keep line or an Include that was read (an empty file too).
#include "tools/buildcd/rip_input_check.h"

#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/buildcd/description_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace vellisk::buildcd {
namespace {

using testing::DiscFixture;
using testing::TempFolder;

// The shipped description without the lines that hold `dropped`.
std::string Without(const std::string& dropped) {
  std::string text;
  std::istringstream shipped(testing::DefaultDescriptionText());
  for (std::string line; std::getline(shipped, line);)
    if (dropped.empty() || line.find(dropped) == std::string::npos) text += line + "\n";
  return text;
}

TEST(RipInputCheck, ARipFileTheDescriptionDoesNotTakeInIsRefusedByName) {
  struct Case {
    const char* what;
    std::string description;
    const char* keep;   // keep.txt's text; nullptr for none
    const char* tracks; // tracks.cti's text; nullptr for none
    const char* refusal; // the start of the message; "" when it builds
  };
  const char* const kTracks = "Track AUDIO\r\n\tSource .\\audio\\TRACK02.WAV\r\nEndTrack\r\n";
  const Case cases[] = {
      {"the shipped description, both files", Without(""), "SPACE 20\r\n", kTracks, ""},
      {"a tracks.cti that holds only a comment is taken in all the same", Without(""), nullptr,
       "; no audio tracks\r\n", ""},
      {"no Keep line", Without("OptionalKeep"), "SPACE 20\r\n", kTracks,
       "disc.cti takes in no .\\keep.txt, which this folder holds: the rebuild would lose what "
       "ripcd kept of the original disc"},
      {"no Include of tracks.cti", Without("tracks.cti"), nullptr, kTracks,
       "disc.cti takes in no .\\tracks.cti, which this folder holds: the rebuild would lose the "
       "disc's audio tracks. Add the line \"OptionalInclude .\\tracks.cti\""},
      {"neither line, and no rip's files in the folder", Without("tracks.cti"), nullptr, nullptr,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    DiscFixture fixture(dir);
    fixture.AddFile("SLUS_007.47", {});
    dir.Write("disc.ctl", fixture.ControlText());
    dir.Write("disc.cti", c.description);
    if (c.keep) dir.Write("keep.txt", c.keep);
    if (c.tracks) dir.Write("tracks.cti", c.tracks);
    dir.Write("audio\\TRACK02.WAV", std::string(2352, '\0'));
    const DiscDescription disc = ReadDescription("disc.cti");
    std::string said;
    try {
      RefuseUntakenRipInputs(disc, "disc.cti");
    } catch (const std::runtime_error& refused) {
      said = refused.what();
    }
    if (*c.refusal == '\0')
      EXPECT_EQ(said, "");
    else
      EXPECT_EQ(said.find(c.refusal), 0u) << said;
  }
}

} // namespace
} // namespace vellisk::buildcd
