// A rip folder's disc.cti read for what it takes in: keep.txt and tracks.cti by the lines that
// buildcd follows (through the files it includes, not in comments), each one it lacks named.
#include "tools/ripcd/kit_description.h"

#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

namespace vellisk::ripcd {
namespace {

using testing::TempFolder;

TEST(KitDescription, NamesEachRipFileTheDescriptionTakesInNowhere) {
  struct Case {
    const char* what;
    const char* description;
    const char* more; // more.cti, which a description may include
    std::vector<const char*> untaken;
  };
  const Case cases[] = {
      {"both taken in",
       "Track XA\r\n\tOptionalKeep .\\keep.txt\r\nEndTrack\r\n"
       "OptionalInclude .\\tracks.cti\r\n",
       "",
       {}},
      {"neither",
       "Track XA\r\n\tOptionalFileList .\\filelist.txt\r\nEndTrack\r\n",
       "",
       {"keep.txt", "tracks.cti"}},
      {"both in comments",
       "; OptionalKeep .\\keep.txt\r\n\tEmpty 0 ; Include tracks.cti\r\n",
       "",
       {"keep.txt", "tracks.cti"}},
      {"through an included file, one in quotes",
       "Include more.cti ; the rest\n",
       "Keep \"keep.txt\"\nOptionalInclude ./tracks.cti\n",
       {}},
      {"keep.txt only", "  Keep keep.txt\r\n", "", {"tracks.cti"}},
      {"another file of that name",
       "Keep other\\keep.txt\r\nInclude tracks.cti\r\n",
       "",
       {"keep.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    dir.Write("rip\\keep.txt", "SPACE 20\r\n");
    dir.Write("rip\\tracks.cti", "Track AUDIO\r\n\tSource a.wav\r\nEndTrack\r\n");
    dir.Write("rip\\other\\keep.txt", "SPACE 20\r\n");
    dir.Write("rip\\disc.cti", c.description);
    dir.Write("rip\\more.cti", c.more);
    const std::vector<std::string> said = UntakenRipFiles("rip");
    ASSERT_EQ(said.size(), c.untaken.size());
    for (size_t i = 0; i < said.size(); ++i)
      EXPECT_EQ(said[i].find((std::filesystem::path("rip") / "disc.cti").string() +
                             " takes in no .\\" + c.untaken[i] + ", which this folder holds"),
                0u)
          << said[i];
  }
  // A folder without tracks.cti (a disc without audio tracks) needs none; one without disc.cti
  // is named as a missing piece of the build, not here.
  TempFolder dir;
  dir.Write("rip\\keep.txt", "SPACE 20\r\n");
  dir.Write("rip\\disc.cti", "OptionalKeep .\\keep.txt\r\n");
  EXPECT_TRUE(UntakenRipFiles("rip").empty());
  EXPECT_TRUE(UntakenRipFiles("elsewhere").empty());
}

} // namespace
} // namespace vellisk::ripcd
