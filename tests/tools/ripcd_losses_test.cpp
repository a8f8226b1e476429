// What a rip could lose without a word, on images made the way other tools and real discs make
// them: each case says what ripcd must say, and what the folder must hold after it (or, for a
// refused rip, that it holds nothing new).
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tests/tools/disc_reader.h"
#include "tests/tools/game_build.h"
#include "tools/ripcd/ripcd_command.h"
#include "tools/system/tool_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

using Image = std::vector<uint8_t>;

// The record whose name begins with `from` is named `to`, of the same length.
void Rename(Image& image, uint32_t directory, const std::string& from, const std::string& to) {
  const size_t record = RecordOf(image, directory, from);
  ASSERT_NE(record, 0u) << from;
  ASSERT_EQ(from.size(), to.size());
  std::memcpy(&image[record + 33], to.data(), to.size());
}

uint32_t DirectoryOf(const Image& image, const std::string& path) {
  const RawDisc disc(image);
  return path.empty() ? Little32(disc.Descriptor() + 158) : disc.Find(path)->start;
}

// What the licence text of a disc of North America says, in sector 4 of the system area.
std::vector<uint8_t> AmericanLicence() {
  std::vector<uint8_t> area(32768, 0);
  const std::string text = "          Licensed  by          Sony Computer Entertainment Amer  ica ";
  std::memcpy(&area[4 * 2048 + 32], text.data(), text.size());
  return area;
}

std::string ReadThroughTheSystem(const std::string& path) {
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle file(toolsystem::OpenDataFile(path, fault));
  if (!file) return toolsystem::DataFileProblem(fault, path);
  std::string bytes;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0;)
    bytes.append(buffer, got);
  return bytes;
}

std::string Text(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// game.bin: the image and `sectors` of audio after it, as a .bin of the whole disc holds them.
void SaveWithAudio(const Image& original, size_t sectors) {
  Image image = original;
  const Image audio = Pattern(2352 * sectors, 7);
  image.insert(image.end(), audio.begin(), audio.end());
  SaveBytes("game.bin", image);
}

struct LossCase {
  const char* name;
  const char* boot;     // the boot file of the original
  bool americanLicence; // else an empty system area
  // Makes the image to rip from the original's disc.bin (and what the output folder holds
  // before); returns its path.
  std::function<std::string(const TempFolder& dir, const Image& original)> make;
  std::vector<std::string> arguments; // before IMAGE and FOLDER
  int status;
  std::vector<std::string> said;    // each must be in what ripcd printed
  std::vector<std::string> notSaid; // none may be
  std::function<void(const TempFolder& dir)> check;
};

std::string Original(const TempFolder&, const Image&) { return "orig/disc.bin"; }

// The refused rip left the folder as it was: what `mine` wrote, and nothing of ripcd's.
void ExpectUntouched(const TempFolder& dir, const std::vector<std::string>& mine) {
  std::vector<std::string> left;
  for (const auto& item : fs::recursive_directory_iterator(dir.path() / "out"))
    if (item.is_regular_file()) left.push_back(fs::relative(item.path(), dir.path() / "out").generic_string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, mine);
  for (const std::string& file : mine) EXPECT_EQ(Text(dir.Read("out\\" + file)), "mine") << file;
}

const LossCase kCases[] = {
    {"APlainRipSaysNoLoss", "GAME.EXE", false, Original, {}, 0,
     {"every file and directory keeps its sector", "region Japan"},
     {"not carried", "licence", "version"},
     [](const TempFolder& dir) {
       EXPECT_EQ(dir.Read("out\\disc\\ALPHA\\B\\B1.BIN"), dir.Read("orig\\disc\\ALPHA\\B\\B1.BIN"));
     }},
    {"AnIsoWithoutStreamsRipsWhole", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       Image iso;
       for (size_t at = 0; at + 2352 <= original.size(); at += 2352)
         iso.insert(iso.end(), &original[at + 24], &original[at + 24 + 2048]);
       SaveBytes("game.iso", iso);
       return std::string("game.iso");
     },
     {}, 0, {"game.iso (2048-byte blocks)"}, {"not carried"},
     [](const TempFolder& dir) {
       EXPECT_EQ(dir.Read("out\\disc\\ALPHA\\A1.BIN"), dir.Read("orig\\disc\\ALPHA\\A1.BIN"));
       EXPECT_TRUE(dir.Exists("out\\filelist.txt"));
     }},
    // A .bin ripped without its cue sheet: the audio tracks follow the data track in it.
    {"ABinWithAudioAfterItsDataTrack", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       SaveWithAudio(original, 300);
       return std::string("game.bin");
     },
     {}, 0,
     {"not carried: the 300 sectors after the data track (no sector header: audio); ripped with a "
      "cue sheet that names them as tracks, they would be"},
     {"points at sectors"},
     [](const TempFolder& dir) {
       EXPECT_EQ(dir.Read("out\\disc\\GAME.EXE"), dir.Read("orig\\disc\\GAME.EXE"));
     }},
    // The same with a cue sheet that names the data track alone.
    {"ACueSheetThatNamesOnlyTheDataTrack", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       SaveWithAudio(original, 40);
       std::ofstream("game.cue", std::ios::binary)
           << "FILE \"game.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n";
       return std::string("game.cue");
     },
     {}, 0, {"not carried: the 40 sectors after the data track"}, {},
     [](const TempFolder& dir) { EXPECT_TRUE(dir.Exists("out\\filelist.txt")); }},
    // ALPHA's last record, its folder B, is gone: only the path table still names B.
    {"AFolderThatOnlyThePathTableNames", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       Image image = original;
       const size_t record = RecordOf(image, DirectoryOf(image, "/ALPHA"), "B");
       EXPECT_NE(record, 0u);
       std::memset(&image[record], 0, image[record]);
       SaveBytes("game.bin", image);
       return std::string("game.bin");
     },
     {}, 0,
     {"not carried: the folder \\ALPHA\\B (sector ",
      "), which the path table names and no directory record reaches"},
     {}, [](const TempFolder& dir) { EXPECT_FALSE(dir.Exists("out\\disc\\ALPHA\\B")); }},
    {"APathTableOutsideTheTrack", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       Image image = original;
       const size_t size = 16 * 2352 + 24 + 132; // the table's size, little-endian
       image[size + 2] = 0x50;                    // 5 MiB and more
       SaveBytes("game.bin", image);
       return std::string("game.bin");
     },
     {}, 0,
     {"the path table was not read whole (its 5242", " bytes at sector 18 lie outside the track): "
      "a folder that only it names would not be seen"},
     // keep.txt cannot place tables of that size where the image has them, and says so.
     {},
     [](const TempFolder& dir) { EXPECT_TRUE(dir.Exists("out\\filelist.txt")); }},
    // Windows opens a device for these names unless the path says otherwise.
    {"NamesThatWindowsKeepsForDevices", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       Image image = original;
       Rename(image, DirectoryOf(image, ""), "XUX.DAT", "AUX.DAT");
       Rename(image, DirectoryOf(image, ""), "XOM1.TXT", "COM1.TXT");
       Rename(image, DirectoryOf(image, "/XRN"), "XUL.BIN", "NUL.BIN");
       Rename(image, DirectoryOf(image, ""), "XRN", "PRN");
       SaveBytes("game.bin", image);
       return std::string("game.bin");
     },
     {}, 0,
     {"every file and directory keeps its sector",
      "4 names that Windows keeps for devices, written as files: \\COM1.TXT, \\PRN, \\AUX.DAT, "
      "\\PRN\\NUL.BIN; "
      "Vellisk under Windows cannot read them yet, so rebuild on another system"},
     {"not carried"},
     [](const TempFolder& dir) {
       std::vector<std::string> names;
       for (const auto& item : fs::directory_iterator(dir.path() / "out" / "disc"))
         names.push_back(item.path().filename().string());
       std::sort(names.begin(), names.end());
       EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "AUX.DAT", "COM1.TXT", "GAME.EXE",
                                                  "PRN", "SYSTEM.CNF"}));
       const fs::path disc = fs::path("out") / "disc";
       EXPECT_EQ(ReadThroughTheSystem((disc / "AUX.DAT").string()),
                 Text(dir.Read("orig\\disc\\XUX.DAT")));
       EXPECT_EQ(ReadThroughTheSystem((disc / "COM1.TXT").string()),
                 Text(dir.Read("orig\\disc\\XOM1.TXT")));
       EXPECT_EQ(ReadThroughTheSystem((disc / "PRN" / "NUL.BIN").string()),
                 Text(dir.Read("orig\\disc\\XRN\\XUL.BIN")));
       // The folder's own removal would open the devices on Windows.
       EXPECT_TRUE(toolsystem::RemoveTree("out"));
       EXPECT_FALSE(dir.Exists("out"));
     }},
    {"ALicenceOfAnotherRegionThanTheName", "SCAJ_200.01", true, Original, {}, 0,
     {"identifier SCAJ20001 (boot executable SCAJ_200.01), region North America",
      "the licence in the system area is North America's, the identifier SCAJ20001 gives Japan: "
      "the rip takes the licence's region",
      "LICENSEA.DAT", "AREA NA"},
     {}, [](const TempFolder& dir) {
       EXPECT_EQ(dir.Read("out\\LICENSE\\LICENSEA.DAT"), AmericanLicence());
       EXPECT_FALSE(dir.Exists("out\\LICENSE\\LICENSEJ.DAT"));
     }},
    {"ALicenceThatAgreesIsNotRemarked", "SLUS_200.01", true, Original, {}, 0,
     {"region North America"}, {"the licence in the system area"},
     [](const TempFolder& dir) { EXPECT_TRUE(dir.Exists("out\\LICENSE\\LICENSEA.DAT")); }},
    {"ARecordOfAnotherVersion", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       Image image = original;
       Rename(image, DirectoryOf(image, "/ALPHA"), "A1.BIN;1", "A1.BIN;2");
       SaveBytes("game.bin", image);
       return std::string("game.bin");
     },
     {}, 0,
     // keep.txt carries a version from 2 to 9: no loss to name.
     {"every file and directory keeps its sector"}, {"not carried", "version"},
     [](const TempFolder& dir) {
       EXPECT_EQ(dir.Read("out\\disc\\ALPHA\\A1.BIN"), dir.Read("orig\\disc\\ALPHA\\A1.BIN"));
       EXPECT_NE(Text(dir.Read("out\\keep.txt")).find(" 2 data "), std::string::npos);
     }},
    {"ARecordOfAVersionThatCannotBeWritten", "GAME.EXE", false,
     [](const TempFolder&, const Image& original) {
       Image image = original;
       Rename(image, DirectoryOf(image, "/ALPHA"), "A1.BIN;1", "A1.BIN;0");
       SaveBytes("game.bin", image);
       return std::string("game.bin");
     },
     {}, 0,
     {"not carried: the version of 1 records (keep.txt carries 2 to 9; the rebuilt records give "
      ";1): \\ALPHA\\A1.BIN;0"},
     {}, [](const TempFolder& dir) {
       EXPECT_EQ(dir.Read("out\\disc\\ALPHA\\A1.BIN"), dir.Read("orig\\disc\\ALPHA\\A1.BIN"));
     }},
    {"AFolderThatHoldsTheUsersFiles", "GAME.EXE", false,
     [](const TempFolder& dir, const Image&) {
       dir.Write("out\\filelist.txt", "mine");
       dir.Write("out\\tracks.cti", "mine");
       dir.Write("out\\original.txt", "mine");
       dir.Write("out\\LICENSE\\LICENSEJ.DAT", "mine");
       return std::string("orig/disc.bin");
     },
     {}, 1,
     {"ripcd: out already holds tracks.cti, original.txt, filelist.txt and LICENSE\\LICENSEJ.DAT (a "
      "rip, or files of yours): rip into another folder, or add --replace to replace them"},
     {}, [](const TempFolder& dir) {
       ExpectUntouched(dir, {"LICENSE/LICENSEJ.DAT", "filelist.txt", "original.txt", "tracks.cti"});
     }},
    {"AFolderThatHoldsARipReplacedWhenAsked", "GAME.EXE", false,
     [](const TempFolder& dir, const Image&) {
       dir.Write("out\\disc\\OLD.BIN", "mine");
       dir.Write("out\\tracks.cti", "mine"); // an earlier rip's audio tracks: not this disc's
       dir.Write("out\\filelist.txt", "mine");
       dir.Write("out\\original.txt", "mine");
       dir.Write("out\\LICENSE\\LICENSEJ.DAT", "mine");
       dir.Write("out\\LICENSE\\LICENSEE.DAT", "mine"); // another region's: not the rip's
       return std::string("orig/disc.bin");
     },
     {"--replace"}, 0, {"every file and directory keeps its sector"}, {},
     [](const TempFolder& dir) {
       EXPECT_FALSE(dir.Exists("out\\disc\\OLD.BIN"));
       EXPECT_FALSE(dir.Exists("out\\tracks.cti"));
       EXPECT_EQ(dir.Read("out\\disc\\GAME.EXE"), dir.Read("orig\\disc\\GAME.EXE"));
       EXPECT_EQ(dir.Read("out\\LICENSE\\LICENSEJ.DAT").size(), 32768u);
       EXPECT_EQ(Text(dir.Read("out\\LICENSE\\LICENSEE.DAT")), "mine");
       EXPECT_EQ(Text(dir.Read("out\\filelist.txt")).rfind("; every directory", 0), 0u);
       EXPECT_FALSE(dir.Exists("out\\disc.ripcd-part"));
       // The record of the image this rip took apart replaces the earlier one.
       uint64_t size = 0;
       const std::string sha1 = toolsystem::Sha1OfFile("orig/disc.bin", size);
       const std::string record = Text(dir.Read("out\\original.txt"));
       EXPECT_NE(record.find(" " + std::to_string(size) + " " + sha1 + "\n"), std::string::npos)
           << record;
     }},
    // The name ripcd stages its tree under is taken: the user's folder stays as it was.
    {"AFolderOfTheUsersNamedAsRipcdsStaging", "GAME.EXE", false,
     [](const TempFolder& dir, const Image&) {
       dir.Write("out\\disc.ripcd-part\\MINE.TXT", "mine");
       return std::string("orig/disc.bin");
     },
     {}, 0, {"every file and directory keeps its sector"}, {},
     [](const TempFolder& dir) {
       EXPECT_EQ(Text(dir.Read("out\\disc.ripcd-part\\MINE.TXT")), "mine");
       EXPECT_FALSE(dir.Exists("out\\disc.ripcd-part\\disc"));
       EXPECT_FALSE(dir.Exists("out\\disc.ripcd-part-2"));
       EXPECT_EQ(dir.Read("out\\disc\\GAME.EXE"), dir.Read("orig\\disc\\GAME.EXE"));
     }},
    // A rip stopped by a signal left its staging folder, marked as ripcd's: the next one removes it.
    {"AStagingFolderThatAStoppedRipLeft", "GAME.EXE", false,
     [](const TempFolder& dir, const Image&) {
       dir.Write("out\\disc.ripcd-part\\made-by-ripcd.txt",
                 "ripcd stages a rip here; the next rip into this folder removes it\n");
       dir.Write("out\\disc.ripcd-part\\disc\\GAME.EXE", "half of it");
       return std::string("orig/disc.bin");
     },
     {}, 0, {"every file and directory keeps its sector"}, {},
     [](const TempFolder& dir) {
       EXPECT_FALSE(dir.Exists("out\\disc.ripcd-part"));
       EXPECT_FALSE(dir.Exists("out\\disc.ripcd-part-2"));
       EXPECT_EQ(dir.Read("out\\disc\\GAME.EXE"), dir.Read("orig\\disc\\GAME.EXE"));
     }},
    {"AFolderGivenAsTheImage", "GAME.EXE", false,
     [](const TempFolder& dir, const Image&) {
       dir.Write("game.bin\\inside.txt", "a folder");
       return std::string("game.bin");
     },
     {}, 1, {"ripcd: \"game.bin\" is a folder, not a file: no disc image"}, {},
     [](const TempFolder& dir) { EXPECT_FALSE(dir.Exists("out")); }},
};

class RipLosses : public ::testing::TestWithParam<LossCase> {};

TEST_P(RipLosses, SaysWhatItCannotCarryAndKeepsWhatItCan) {
  const LossCase& test = GetParam();
  TempFolder dir;
  dir.Write(std::string("orig\\disc\\SYSTEM.CNF"),
            std::string("BOOT = cdrom:\\") + test.boot + ";1\r\n");
  dir.Write(std::string("orig\\disc\\") + test.boot, Pattern(9000, 1));
  dir.Write("orig\\disc\\ALPHA\\A1.BIN", Pattern(5000, 2));
  dir.Write("orig\\disc\\ALPHA\\B\\B1.BIN", Pattern(300, 3));
  // Named as devices' names by one letter: NamesThatWindowsKeepsForDevices renames them.
  dir.Write("orig\\disc\\XUX.DAT", Pattern(700, 4));
  dir.Write("orig\\disc\\XOM1.TXT", Pattern(2100, 5));
  dir.Write("orig\\disc\\XRN\\XUL.BIN", Pattern(3000, 6));
  const int region = test.americanLicence ? 1 : 0;
  dir.Write(region == 1 ? "orig\\LICENSE\\LICENSEA.DAT" : "orig\\LICENSE\\LICENSEJ.DAT",
            test.americanLicence ? AmericanLicence() : std::vector<uint8_t>(32768));
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", region), "");
  const std::string image = test.make(dir, ReadBytes("orig/disc.bin"));

  std::vector<std::string> arguments = test.arguments;
  arguments.push_back(image);
  arguments.push_back("out");
  std::ostringstream out, err;
  EXPECT_EQ(ripcd::RunRipcd(arguments, out, err), test.status) << out.str() << err.str();
  const std::string said = out.str() + err.str();
  for (const std::string& words : test.said)
    EXPECT_NE(said.find(words), std::string::npos) << words << "\n" << said;
  for (const std::string& words : test.notSaid)
    EXPECT_EQ(said.find(words), std::string::npos) << words << "\n" << said;
  test.check(dir);
}

INSTANTIATE_TEST_SUITE_P(Images, RipLosses, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The region the licence gives is the one the rebuild takes: its system area is the original's.
TEST(RipLosses, TheLicencesRegionRebuildsTheSameSystemArea) {
  TempFolder dir;
  dir.Write("orig\\disc\\SYSTEM.CNF", "BOOT = cdrom:\\SCAJ_200.01;1\r\n");
  dir.Write("orig\\disc\\SCAJ_200.01", Pattern(9000, 1));
  dir.Write("orig\\LICENSE\\LICENSEA.DAT", AmericanLicence());
  ASSERT_EQ(BuildGame(dir.path() / "orig", dir.AppPath() + "\\orig", 1), "");
  std::string said;
  ASSERT_EQ(Rip("orig/disc.bin", "rip", said), 0) << said;
  ASSERT_EQ(BuildGame(dir.path() / "rip", dir.AppPath() + "\\rip", 1), "");
  const RawDisc original(ReadBytes("orig/disc.bin"));
  const RawDisc rebuilt(ReadBytes("rip/disc.bin"));
  for (uint32_t sector = 0; sector < 16; ++sector)
    EXPECT_EQ(std::memcmp(original.Sector(sector), rebuilt.Sector(sector), 2352), 0) << sector;
}

} // namespace
} // namespace vellisk::testing
