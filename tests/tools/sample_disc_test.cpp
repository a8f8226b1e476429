// The demo's disc, built here as `make demo` builds it: the sample that sample/make_sample.py
// generates, its file list through UpdateEXE, Vellisk's walk into disc.ctl, then buildcd and
// stripiso. libcdio must read the image, and a rip of it must build again; that its table names
// the image's sectors the boot check shows in the emulator (tests/e2e/boot_tests.cmake), and
// tests/tools/agreement_test.cpp for a tree of every kind of file.
#include "builder/control_file.h"
#include "layout/file_list.h"
#include "layout/layout_session.h"
#include "support/line_reader.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/audio_image.h"
#include "tests/tools/cdio_tools.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/game_build.h"
#include "tests/tools/same_volume.h"
#include "tests/tools/sector_checker.h"
#include "tools/buildcd/buildcd_command.h"
#include "tools/stripiso/stripiso_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

// Every file below `tree`: its disc path ("/DATA/LEVEL1.DAT") and its bytes.
std::map<std::string, std::vector<uint8_t>> TreeFiles(const fs::path& tree) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& item : fs::recursive_directory_iterator(tree))
    if (item.is_regular_file())
      files["/" + fs::relative(item.path(), tree).generic_string()] =
          ReadBytes(item.path().string());
  return files;
}

void MakeSample(int& status, std::string& said) {
  said = RunTool(
      "python3 '" VELLISK_SOURCE_DIR "/sample/make_sample.py' . '" VELLISK_SAMPLE_GAME "'", status);
}

// disc.iso: the Form 1 user data of disc.bin's sectors, as cd-read takes them through the cue sheet.
void UserDataAsIso() {
  int status = 0;
  const std::string sectors = std::to_string(ReadBytes("disc.bin").size() / 2352);
  const std::string said =
      RunTool("cd-read --no-header --cue-file disc.cue --mode m2f1 --start 0 --number " + sectors +
                  " --output-file disc.iso",
              status);
  ASSERT_EQ(status, 0) << said;
}

// iso-read gives back each of `paths` from disc.iso as `files` holds it.
void ExpectIsoReadGivesBack(const std::map<std::string, std::vector<uint8_t>>& files,
                            std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    std::remove("read.out");
    int status = 0;
    const std::string said =
        RunTool("iso-read -i disc.iso -e '" + Lower(path) + "' -o read.out", status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_EQ(ReadBytes("read.out"), files.at(path));
  }
}

class SampleDisc : public ::testing::Test {
protected:
  void SetUp() override {
    Recorded().Clear();
    int status = 0;
    std::string made;
    MakeSample(status, made);
    ASSERT_EQ(status, 0) << made;
    dir.Write("disc.cti", DefaultDescriptionText());

    // AREA NA BASE 23 HOL .\filelist.txt BUILD, with the program folder as current directory.
    session.ReaderLink = &reader;
    session.Region = 1;
    session.StartSector = session.RunningSector = 23;
    UpdateEXE(".\\filelist.txt", session);
    ASSERT_NE(session.ProfileIndex, 0);
    const std::string root = dir.AppPath() + "\\disc";
    CreateCtl(root.c_str(), session);
    std::ostringstream out, err;
    ASSERT_EQ(buildcd::RunBuildcd({"-e1", "-i", "-l", "-m", "-zus", "disc.cti"}, out, err), 0)
        << err.str();
    ASSERT_EQ(stripiso::RunStripiso({"s", "2352", "disc.img", ".\\disc.bin"}, out, err), 0)
        << err.str();
    EXPECT_TRUE(Recorded().boxes.empty());
  }

  // Every file of the tree: its disc path and its bytes now (the boot file patched).
  std::map<std::string, std::vector<uint8_t>> TreeFiles() const {
    return testing::TreeFiles(dir.path() / "disc");
  }

  TempFolder dir;
  LineReader reader{};
  LayoutSession session{};
};

TEST_F(SampleDisc, CdInfoListsEveryFileOfTheTreeWithItsSizeSectorAndAttributes) {
  int status = 0;
  const std::string text =
      RunTool("cd-info --no-header --no-device-info --cue-file disc.cue --iso9660", status);
  ASSERT_EQ(status, 0) << text;
  const auto listed = ParseListing(text);
  const RawDisc disc(ReadBytes("disc.bin"));
  for (const auto& [path, bytes] : TreeFiles()) {
    SCOPED_TRACE(path);
    const auto found = listed.find(Lower(path));
    ASSERT_NE(found, listed.end()) << text;
    EXPECT_EQ(found->second.size, bytes.size());
    EXPECT_EQ(found->second.start, disc.Find(path)->start);
    EXPECT_EQ(found->second.attributes, path == "/MOVIE/INTRO.STR" ? "--i21xrxrxr" : "----1xrxrxr");
  }
}

TEST_F(SampleDisc, IsoReadGivesBackTheFilesAsTheyAreInTheTree) {
  ASSERT_NO_FATAL_FAILURE(UserDataAsIso());
  ExpectIsoReadGivesBack(
      TreeFiles(), {"/SLUS_007.47", "/SYSTEM.CNF", "/DATA/LEVEL2.DAT", "/DATA/STAGE/MAP02.DAT"});
}

TEST_F(SampleDisc, EverySectorPassesTheChecker) {
  const RawDisc disc(ReadBytes("disc.bin"));
  const DiscEntry* stream = disc.Find("/MOVIE/INTRO.STR");
  ASSERT_NE(stream, nullptr);
  // The sectors of the data track: the audio tracks after it hold samples, not sectors.
  const std::vector<ImageTrack> tracks = ReadAudioDisc("disc.cue");
  ASSERT_GT(tracks.size(), 1u);
  const uint32_t dataSectors = uint32_t(tracks.front().bytes.size() / 2352);
  ASSERT_LT(dataSectors, disc.sectors());
  for (uint32_t sector = 12; sector < dataSectors; ++sector) {
    SCOPED_TRACE(sector);
    const SectorVerdict verdict = CheckSector(disc.Sector(sector), sector);
    // The sample's audio sectors come without EDC and keep none.
    const bool streamSector =
        sector >= stream->start && sector < stream->start + stream->size / 2336;
    const bool form2 = disc.Sector(sector)[18] & 0x20;
    EXPECT_EQ(verdict, streamSector && form2 ? SectorVerdict::Form2NoEdc : SectorVerdict::Good)
        << VerdictName(verdict);
  }
}

TEST_F(SampleDisc, RippedAndBuiltAgainEveryFileKeepsItsSectorsAndTheTableStays) {
  std::string said;
  ASSERT_EQ(Rip("disc.cue", "rip", said), 0) << said;
  EXPECT_NE(said.find("every file and directory keeps its sector"), std::string::npos) << said;
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 1), "");
  ExpectSameVolume(RawDisc(ReadBytes("disc.bin")), RawDisc(ReadBytes("rip/disc.bin")));
}

// The demo's tree as a new user tried it: 56 more files "AFFFFFFFFF00.DAT" ... "AFFFFFFFFF55.DAT"
// in the root and no file list. The walk writes the folders first, the records stand sorted with
// these files before the folders, and so they fill three sectors where the walk's order fills two.
TEST(SampleDiscWithFilesBeforeFolders, BuildsAndReadsBackWithOurReaderAndWithLibcdio) {
  TempFolder dir;
  int status = 0;
  std::string said;
  MakeSample(status, said);
  ASSERT_EQ(status, 0) << said;
  fs::remove(dir.path() / "filelist.txt");
  for (int i = 0; i < 56; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "disc\\AFFFFFFFFF%02d.DAT", i);
    dir.Write(name, Pattern(100 + size_t(i), unsigned(i)));
  }
  ASSERT_EQ(BuildGame(dir.path(), dir.AppPath(), 1), "");

  const auto files = TreeFiles(dir.path() / "disc");
  const RawDisc disc(ReadBytes("disc.bin"));
  EXPECT_EQ(Little32(disc.Descriptor() + 166), 3u * 2048) << "the root's records";
  size_t folders = 0;
  for (const DiscEntry& entry : disc.List()) folders += entry.isDirectory;
  EXPECT_EQ(disc.List().size(), files.size() + folders);
  EXPECT_EQ(folders, 4u); // DATA, DATA/STAGE, MOVIE, SOUND
  for (const auto& [path, bytes] : files) {
    SCOPED_TRACE(path);
    const DiscEntry* entry = disc.Find(path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, bytes.size());
    if (path != "/MOVIE/INTRO.STR") {
      EXPECT_EQ(disc.ReadFile(*entry), bytes);
    }
  }

  ASSERT_NO_FATAL_FAILURE(UserDataAsIso());
  said = RunTool("iso-info --no-header -i disc.iso -l", status);
  ASSERT_EQ(status, 0) << said;
  const auto listed = ParseListing(said);
  EXPECT_EQ(listed.size(), files.size() + folders) << said;
  for (const auto& [path, bytes] : files) {
    SCOPED_TRACE(path);
    const auto found = listed.find(Lower(path));
    ASSERT_NE(found, listed.end()) << said;
    EXPECT_EQ(found->second.start, disc.Find(path)->start);
  }
  ExpectIsoReadGivesBack(
      files, {"/AFFFFFFFFF00.DAT", "/AFFFFFFFFF55.DAT", "/SYSTEM.CNF", "/DATA/STAGE/MAP02.DAT"});
}

} // namespace
} // namespace vellisk::testing
