// Readers that share nothing with us: libcdio's cd-info on the cue sheet lists every file with
// its start sector, size and XA attributes; cd-read takes the Form 1 user data through the cue
// sheet, and iso-info and iso-read read files from that.
#include "tests/harness/temp_folder.h"
#include "tests/tools/cdio_tools.h"
#include "tests/tools/disc_fixture.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace vellisk::testing {
namespace {

class LibcdioReaders : public ::testing::Test {
protected:
  void SetUp() override {
    fixture.AddFolder("A");
    fixture.AddFolder("A\\B");
    fixture.AddFolder("MOVIE");
    fixture.AddFile("A\\B\\DEEP.DAT", Pattern(7000, 1));
    fixture.AddFile("A\\ONE.BIN", Pattern(1, 2));
    fixture.AddFile("MOVIE\\INTRO.STR", MakeStream(30, 3));
    fixture.AddFile("EMPTY.DAT", {});
    fixture.AddFile("EXACT.BIN", Pattern(2048, 4));
    // cd-info reports XA attributes only for a track that reaches sector 256 (where it looks for
    // a UDF anchor first); real discs always do, this one does through the executable.
    fixture.AddFile("SLUS_007.47", Pattern(600000, 5));
    fixture.Write();
    std::ostringstream out, err;
    ASSERT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err), 0)
        << err.str();
    ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0)
        << err.str();
  }

  TempFolder dir;
  DiscFixture fixture{dir};
};

TEST_F(LibcdioReaders, CdInfoListsEveryFileWithItsSectorSizeAndAttributes) {
  int status = 0;
  const std::string text =
      RunTool("cd-info --no-header --no-device-info --cue-file disc.cue --iso9660", status);
  ASSERT_EQ(status, 0) << text;
  const auto listed = ParseListing(text);
  for (const auto& place : fixture.ExpectedPlaces()) {
    SCOPED_TRACE(place.discPath);
    const auto found = listed.find(Lower(place.discPath));
    ASSERT_NE(found, listed.end()) << text;
    EXPECT_EQ(found->second.start, place.start);
    EXPECT_EQ(found->second.size, place.size);
    const bool stream = place.discPath == "/MOVIE/INTRO.STR";
    EXPECT_EQ(found->second.attributes, stream ? "--i21xrxrxr" : "----1xrxrxr") << text;
  }
  EXPECT_EQ(listed.at("/a").attributes, "d---1xrxrxr");
  EXPECT_EQ(listed.size(), fixture.files().size() + 3);
}

TEST_F(LibcdioReaders, IsoReadGivesBackTheSources) {
  int status = 0;
  const std::string volume = std::to_string(ReadBytes("disc.bin").size() / 2352);
  std::string text =
      RunTool("cd-read --no-header --cue-file disc.cue --mode m2f1 --start 0 --number " + volume +
                  " --output-file disc.iso",
              status);
  ASSERT_EQ(status, 0) << text;
  text = RunTool("iso-info --no-header -i disc.iso -l", status);
  ASSERT_EQ(status, 0) << text;
  EXPECT_EQ(ParseListing(text).size(), fixture.files().size() + 3) << text;
  struct Case {
    const char* discPath;
    const char* source;
  };
  const Case cases[] = {{"/A/B/DEEP.DAT", "A\\B\\DEEP.DAT"},
                        {"/EXACT.BIN", "EXACT.BIN"},
                        {"/SLUS_007.47", "SLUS_007.47"},
                        {"/EMPTY.DAT", "EMPTY.DAT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.discPath);
    std::remove("read.out");
    text = RunTool("iso-read -i disc.iso -e '" + Lower(c.discPath) + "' -o read.out", status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(ReadBytes("read.out"), dir.Read(std::string("disc\\") + c.source));
  }
}

} // namespace
} // namespace vellisk::testing
