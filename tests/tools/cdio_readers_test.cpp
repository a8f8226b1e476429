// Readers that share nothing with us: libcdio's cd-info on the cue sheet lists every file with
// its start sector, size and XA attributes; cd-read takes the Form 1 user data through the cue
// sheet, and iso-info and iso-read read files from that.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <sstream>

namespace vellisk::testing {
namespace {

struct Listed {
  uint32_t start = 0;
  uint32_t size = 0;
  std::string attributes;
};

// Runs a command, returns its output; a missing program fails the test (scripts/bootstrap
// installs libcdio-utils).
std::string RunTool(const std::string& command, int& status) {
  std::string output;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, got);
  status = pclose(pipe);
  return output;
}

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Lines like "  --i21xrxrxr 0 0 [fn 01] [LSN     25]    106904 (    93440) Dec 18 2026 10:30:10  intro.str"
// under a heading "/MOVIE/:". A Form 2 file shows its size in 2324-byte units first and the
// recorded size in parentheses.
std::map<std::string, Listed> ParseListing(const std::string& text) {
  std::map<std::string, Listed> listed;
  std::istringstream lines(text);
  std::string folder, line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '/' && line.back() == ':') {
      folder = Lower(line.substr(0, line.size() - 1));
      continue;
    }
    const size_t lsn = line.find("[LSN");
    if (lsn == std::string::npos) continue;
    std::istringstream words(line);
    Listed entry;
    words >> entry.attributes;
    std::istringstream rest(line.substr(line.find(']', lsn) + 1));
    entry.start = uint32_t(std::stoul(line.substr(lsn + 4)));
    rest >> entry.size;
    const size_t open = line.find('(', lsn);
    if (open != std::string::npos) entry.size = uint32_t(std::stoul(line.substr(open + 1)));
    const std::string name = line.substr(line.find_last_of(' ') + 1);
    if (name == "." || name == "..") continue;
    listed[folder + name] = entry;
  }
  return listed;
}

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
    ASSERT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zjp", "disc.cti"}, out, err), 0) << err.str();
    ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0) << err.str();
  }

  TempFolder dir;
  DiscFixture fixture{dir};
};

TEST_F(LibcdioReaders, CdInfoListsEveryFileWithItsSectorSizeAndAttributes) {
  int status = 0;
  const std::string text = RunTool("cd-info --no-header --no-device-info --cue-file disc.cue --iso9660", status);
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
  std::string text = RunTool("cd-read --no-header --cue-file disc.cue --mode m2f1 --start 0 --number " + volume +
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
  const Case cases[] = {{"/A/B/DEEP.DAT", "A\\B\\DEEP.DAT"}, {"/EXACT.BIN", "EXACT.BIN"}, {"/SLUS_007.47", "SLUS_007.47"},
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
