/*
 * Runs CreateCtl over small folder trees in a temporary folder and compares the disc.ctl it writes
 * with the expected text. The tests that expect a file put entries under disc, pass Root() and a
 * LayoutSession, then give ReadControlFile's lines to ExpectLines beside Whole(), which wraps the
 * expected hierarchy in a fixed head and tail. Message boxes are read from Recorded(). The refusal
 * tests look instead at the boxes, the return value or whether disc.ctl was touched.
 */
#include "builder/control_file.h"

#include "layout/layout_session.h"
#include "platform/folders.h"
#include "tests/builder/print_box.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace vellisk {
namespace {

using testing::Box;
using testing::Recorded;
using testing::TempFolder;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Indexed by LayoutSession::Region, 0 to 2. Head uses the index unchecked, so a fourth region
// needs its entry here first.
const char* const kSystemAreaFiles[] = {"LICENSEJ.DAT", "LICENSEA.DAT", "LICENSEE.DAT"};

Lines Head(int region) {
  return {
      "Volume ISO9660",
      "",
      std::string("\tSystemArea\t\t\t\t\t.\\LICENSE\\") + kSystemAreaFiles[region],
      "",
      "\tPrimaryVolume",
      "",
      "\t\tSystemIdentifier\t\tPLAYSTATION",
      "\t\tVolumeIdentifier\t\tDEDEZAVIVU",
      "\t\tPublisherIdentifier\t\t\"Vozara Interactive\"",
      "\t\tDataPreparerIdentifier\t\"Vozara Interactive\"",
      "\t\tApplicationIdentifier\tPLAYSTATION",
      "",
      "\t\tLpath",
      "\t\tOptionalLpath",
      "\t\tMpath",
      "\t\tOptionalMpath",
      "",
      "\t\tHierarchy",
      "",
      "\t\t\t; attributes",
      "\t\t\t;",
      "\t\t\tAttributes NotHidden",
      "\t\t\tXAFileAttributes Form1 Data",
      "\t\t\tXAFilePermissions World_Read World_Execute Group_Read Group_Execute Owner_Read "
      "Owner_Execute",
      "\t\t\tXAVideoAttributes ApplicationSpecific",
      "",
      "\t\t\t; data",
      "\t\t\t;",
  };
}

const Lines kTail = {"", "\t\tEndHierarchy", "\tEndPrimaryVolume", "EndVolume"};

Lines Whole(int region, const Lines& hierarchy) {
  Lines lines = Head(region);
  lines.insert(lines.end(), hierarchy.begin(), hierarchy.end());
  lines.insert(lines.end(), kTail.begin(), kTail.end());
  return lines;
}

// The file split at every carriage return and line feed; a line end of any other form fails.
Lines ReadControlFile(const TempFolder& dir) {
  const auto bytes = dir.Read("disc.ctl");
  const std::string text(bytes.begin(), bytes.end());
  Lines lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // start now stands just behind the last CRLF. For a text such as A, CRLF, B it is 3 while the
  // size is 4, so an unfinished last line fails here instead of being dropped unseen; an empty
  // file passes with no lines.
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  for (const auto& line : lines)
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line end in: " << line;
  return lines;
}

void ExpectLines(const Lines& actual, const Lines& expected) {
  // Runs to the longer of the two lists, so missing and extra lines are reported too, and no check
  // stops the loop at the first difference.
  for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(i < actual.size() ? actual[i] : "<missing>",
              i < expected.size() ? expected[i] : "<extra>");
  }
}

// GoogleTest makes a new fixture for each test, so the folder and the session start fresh;
// Recorded() is reached outside the fixture and has to be cleared by hand.
class ControlFile : public ::testing::Test {
protected:
  void SetUp() override { Recorded().Clear(); }
  std::string Root() const { return dir.AppPath() + "\\disc"; }
  TempFolder dir;
  LayoutSession session{};
};

TEST_F(ControlFile, WorkedExampleFollowsTheListingOrder) {
  dir.Write("disc\\MOVIE\\INTRO.STR", "intro");
  dir.Write("disc\\SLUS_007.47", "exe");
  dir.Write("disc\\SOUND\\BGM.XA", "bgm");
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const std::string root = Root();
  const std::map<std::string, Lines> blocks = {
      {"MOVIE",
       {"\t\t\tDirectory MOVIE", "\t\t\t\tFile INTRO.STR",
        "\t\t\t\t\tXASource " + root + "\\MOVIE\\INTRO.STR", "\t\t\t\tEndFile",
        "\t\t\tEndDirectory", ""}},
      {"SOUND",
       {"\t\t\tDirectory SOUND", "\t\t\t\tFile BGM.XA",
        "\t\t\t\t\tXASource " + root + "\\SOUND\\BGM.XA", "\t\t\t\tEndFile", "\t\t\tEndDirectory",
        ""}},
      {"SLUS_007.47",
       {"\t\t\tFile SLUS_007.47", "\t\t\t\tSource " + root + "\\SLUS_007.47", "\t\t\tEndFile"}},
      {"SYSTEM.CNF",
       {"\t\t\tFile SYSTEM.CNF", "\t\t\t\tSource " + root + "\\SYSTEM.CNF", "\t\t\tEndFile"}},
  };
  // The listing decides the order; directories come first at every level all the same.
  const auto listed = platform::ListFolder(root + "\\*");
  ASSERT_TRUE(listed);
  Lines hierarchy;
  size_t seen = 0;
  for (bool directories : {true, false}) {
    for (const auto& entry : *listed) {
      if (entry.isDirectory != directories || entry.name == "." || entry.name == "..") continue;
      ASSERT_TRUE(blocks.count(entry.name)) << entry.name;
      hierarchy.insert(hierarchy.end(), blocks.at(entry.name).begin(), blocks.at(entry.name).end());
      ++seen;
    }
  }
  // Catches a block whose entry the listing did not return, which would otherwise just shorten the
  // expected text.
  ASSERT_EQ(seen, blocks.size());

  CreateCtl(root.c_str(), session);
  ExpectLines(ReadControlFile(dir), Whole(0, hierarchy));
  // Entries of the root stand behind three tabs. The nested test ends on the same 3 after going
  // three folders down, so the walk has to undo each step it takes.
  EXPECT_EQ(session.Depth, 3u);
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(ControlFile, RegionChoosesTheSystemAreaFile) {
  fs::create_directories(dir.path() / "disc");
  // One session and one disc.ctl serve all three rounds, so each call must replace the previous
  // text completely. The folder is empty, which leaves the head directly followed by the tail.
  for (int region = 0; region < 3; ++region) {
    SCOPED_TRACE(region);
    session.Region = region;
    CreateCtl(Root().c_str(), session);
    ExpectLines(ReadControlFile(dir), Whole(region, {}));
  }
}

TEST_F(ControlFile, LastDirectoryLeavesTwoEmptyLinesBeforeEndHierarchy) {
  fs::create_directories(dir.path() / "disc" / "ONLY");
  CreateCtl(Root().c_str(), session);
  // The first empty line belongs to the directory's block, the second is the one that opens kTail.
  ExpectLines(ReadControlFile(dir), Whole(0, {"\t\t\tDirectory ONLY", "\t\t\tEndDirectory", ""}));
}

// The folder is left out with all it holds, so DATA.BIN must not appear either, while .cfg is
// listed like other files.
TEST_F(ControlFile, DotSkipsDirectoriesButNotFiles) {
  dir.Write("disc\\.svn\\entries", "svn");
  dir.Write("disc\\.svn\\DATA.BIN", "svn");
  dir.Write("disc\\.cfg", "cfg");
  CreateCtl(Root().c_str(), session);
  ExpectLines(
      ReadControlFile(dir),
      Whole(0, {"\t\t\tFile .cfg", "\t\t\t\tSource " + Root() + "\\.cfg", "\t\t\tEndFile"}));
}

TEST_F(ControlFile, OnlyExactStreamExtensionsGetXASource) {
  struct Case {
    const char* name;
    const char* source;
  };
  // Extensions are compared whole and by case: XA2 merely begins with XA and music.xa differs in
  // case, so both are plain files, yet XAS counts as a stream.
  const Case cases[] = {
      {"MUSIC.XA", "XASource"},
      {"MOVIE.STR", "XASource"},
      {"VOICE.XAS", "XASource"},
      {"music.xa", "Source"},
      {"DATA.XA2", "Source"},
      {"INTRO.Str", "Source"},
      // A name without a dot is that name alone, with no extension: not ".README", and "XA" is
      // no stream.
      {"README", "Source"},
      {"XA", "Source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir.path() / "disc");
    dir.Write(std::string("disc\\") + c.name, "x");
    CreateCtl(Root().c_str(), session);
    ExpectLines(ReadControlFile(dir),
                Whole(0, {std::string("\t\t\tFile ") + c.name,
                          std::string("\t\t\t\t") + c.source + " " + Root() + "\\" + c.name,
                          "\t\t\tEndFile"}));
  }
}

// F.DAT lies three folders down and so gets 3 + 3 tabs, and its Source line one more. Each of the
// folders closes with its own empty line on the way back up.
TEST_F(ControlFile, NestedFoldersStepOneTabPerLevel) {
  dir.Write("disc\\A\\B\\C\\F.DAT", "f");
  const std::string c = Root() + "\\A\\B\\C";
  CreateCtl(Root().c_str(), session);
  ExpectLines(ReadControlFile(dir), Whole(0, {
                                                 "\t\t\tDirectory A",
                                                 "\t\t\t\tDirectory B",
                                                 "\t\t\t\t\tDirectory C",
                                                 "\t\t\t\t\t\tFile F.DAT",
                                                 "\t\t\t\t\t\t\tSource " + c + "\\F.DAT",
                                                 "\t\t\t\t\t\tEndFile",
                                                 "\t\t\t\t\tEndDirectory",
                                                 "",
                                                 "\t\t\t\tEndDirectory",
                                                 "",
                                                 "\t\t\tEndDirectory",
                                                 "",
                                             }));
  EXPECT_EQ(session.Depth, 3u);
}

// The folder is never created, yet a box appears, whereas an unlistable root of ordinary length
// gives none: the length is judged before the listing.
TEST_F(ControlFile, RootLongerThan257IsRefusedBeforeAnythingIsWritten) {
  std::string root = dir.AppPath() + "\\";
  root.append(size_t(kMaxWalkPath + 1) - root.size(), 'R');
  ASSERT_EQ(root.size(), 258u);
  CreateCtl(root.c_str(), session);
  EXPECT_FALSE(dir.Exists("disc.ctl"));
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "ParseDirctory() Fail!"}}));
}

// Windows keeps plain paths below 260 characters; the long form of the path reaches further.
fs::path Reachable(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (fs::exists(path.parent_path(), error)) return path;
  return fs::path(L"\\\\?\\" + path.wstring());
}

TEST_F(ControlFile, SubfolderReaching258IsClosedEmptyAfterItsMessage) {
  const std::string root = Root();
  // The last 1 is the backslash between root and name: with a root of 40 characters the name gets
  // 257 + 1 - 40 - 1 = 217, and 40 + 1 + 217 = 258.
  const std::string name(size_t(kMaxWalkPath + 1) - root.size() - 1, 'L');
  const std::string inside = root + "\\" + name;
  ASSERT_EQ(inside.size(), 258u);
  const fs::path file = Reachable(dir.path() / "disc" / name / "HIDDEN.DAT");
  { std::ofstream(file) << "x"; }
  // Without this file the folder would be empty anyway, and its empty block would prove nothing.
  ASSERT_TRUE(fs::exists(file));
  dir.Write("disc\\AFTER.DAT", "a");

  CreateCtl(root.c_str(), session);
  ExpectLines(ReadControlFile(dir),
              Whole(0, {"\t\t\tDirectory " + name, "\t\t\tEndDirectory", "", "\t\t\tFile AFTER.DAT",
                        "\t\t\t\tSource " + root + "\\AFTER.DAT", "\t\t\tEndFile"}));
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "ParseDirctory() Fail!"}}));
  EXPECT_EQ(session.Depth, 3u);
  std::error_code ignored;
  fs::remove_all(file.parent_path(), ignored);
}

// A link back up the tree is closed as an empty folder. Followed, it repeats the tree inside itself
// until the path limit stops it, and two such links in one folder double the work at every level,
// so the walk never ended (found by the control-file fuzzer).
TEST_F(ControlFile, LinkBackUpTheTreeIsClosedEmpty) {
  dir.Write("disc\\A\\F.DAT", "f");
  std::error_code made;
  // The target is relative to the folder holding the link, disc\A, so UP leads back to disc. The
  // error code keeps a refusal from throwing, so the test can be skipped.
  fs::create_directory_symlink("..", dir.path() / "disc" / "A" / "UP", made);
  if (made) GTEST_SKIP() << "no folder links on this file system: " << made.message();
  const std::string a = Root() + "\\A";
  CreateCtl(Root().c_str(), session);
  ExpectLines(ReadControlFile(dir),
              Whole(0, {"\t\t\tDirectory A", "\t\t\t\tDirectory UP", "\t\t\t\tEndDirectory", "",
                        "\t\t\t\tFile F.DAT", "\t\t\t\t\tSource " + a + "\\F.DAT",
                        "\t\t\t\tEndFile", "\t\t\tEndDirectory", ""}));
  // No box means the link itself was recognised; stopping at the path limit would have shown the
  // ParseDirctory message.
  EXPECT_TRUE(Recorded().boxes.empty());
  EXPECT_EQ(session.Depth, 3u);
}

// The disc folder is missing here. Since the old text survives, CreateCtl has to list the root
// before it opens disc.ctl for writing.
TEST_F(ControlFile, UnlistableRootLeavesTheOldFileAndSaysNothing) {
  dir.Write("disc.ctl", "old");
  EXPECT_EQ(CreateCtl(Root().c_str(), session), 0);
  const auto bytes = dir.Read("disc.ctl");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old");
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(ControlFile, UncreatableControlFileShowsItsMessage) {
  fs::create_directories(dir.path() / "disc");
  fs::create_directories(dir.path() / "disc.ctl"); // a folder where the file should go
  // The empty root can be listed, so the call gets as far as creating the file. The result is 1
  // here and 0 for an unlistable root, so 1 alone does not say that a file was written.
  EXPECT_EQ(CreateCtl(Root().c_str(), session), 1);
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "CreateCtl() Fail!"}}));
}

} // namespace
} // namespace vellisk
