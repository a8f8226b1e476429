#include "builder/build_driver.h"

#include "discrules/word_rules.h"
#include "layout/layout_session.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "shell/records.h"
#include "tests/builder/print_box.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/small_disk.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace vellisk {
namespace {

using testing::Box;
using testing::OnSmallDisk;
using testing::Recorded;
using testing::TempFolder;
namespace fs = std::filesystem;

std::string Text(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The current directory holds disc.ctl; the program folder, a different one, holds the tree and
// the script. Its name has a blank, as "Program Files" has.
class BuildDriver : public ::testing::Test {
protected:
  void SetUp() override {
    Recorded().Clear();
    fs::create_directories(dir.path() / "Program Folder");
    facts.ProgramFolder = dir.AppPath() + "\\Program Folder";
    session.SystemLink = &facts;
    for (const char* tool : {"buildcd", "stripiso", "sectrim"})
      dir.WriteProgram(std::string("utility\\") + tool);
    dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
  }
  const std::string& Program() const { return *facts.ProgramFolder; }
  TempFolder dir;
  SystemInfo facts{};
  LayoutSession session{};
};

// A rip holds the system area of its own region only. A region whose file is not there, beside
// another's that is, is named with the AREA that would build; nothing is written or started. A
// folder without any system area goes on: buildcd names the missing file.
TEST_F(BuildDriver, ARegionWithoutItsSystemAreaNamesTheRegionThatHasOne) {
  dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
  session.Region = 1;
  BuildCD(session);
  EXPECT_EQ(Recorded().starts.size(), 1u);
  EXPECT_TRUE(Recorded().boxes.empty());

  Recorded().Clear();
  fs::remove(dir.path() / "disc.ctl");
  dir.Write("LICENSE\\LICENSEE.DAT", "system area");
  BuildCD(session);
  EXPECT_EQ(Recorded().boxes,
            (std::vector<Box>{{"Vellisk", "AREA NA takes the system area from "
                                          ".\\LICENSE\\LICENSEA.DAT, which is not there; "
                                          ".\\LICENSE\\LICENSEE.DAT is, the system area of "
                                          "Europe: use AREA EU. Nothing is built"}}));
  EXPECT_TRUE(Recorded().starts.empty());
  EXPECT_FALSE(dir.Exists("disc.ctl"));

  Recorded().Clear();
  session.Region = 2;
  BuildCD(session);
  EXPECT_TRUE(Recorded().boxes.empty());
  EXPECT_EQ(Recorded().starts.size(), 1u);
}

TEST_F(BuildDriver, WritesTheSixLinesAndStartsTheScriptByItsQuotedPath) {
  struct Case {
    int region;
    const char* option;
    const char* systemArea;
  };
  const Case cases[] = {
      {0, "-zjp", "LICENSEJ.DAT"}, {1, "-zus", "LICENSEA.DAT"}, {2, "-zeu", "LICENSEE.DAT"}};
  dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Recorded().Clear();
    session.Region = c.region;
    BuildCD(session);

    EXPECT_EQ(Text(dir.Read("Program Folder\\disc.bat")),
              std::string(".\\utility\\buildcd -e1 -i -l -m ") + c.option +
                  " disc.cti\r\n"
                  "del .\\CDW900E.TOC\r\n"
                  "del .\\QSHEET.TOC\r\n"
                  ".\\utility\\stripiso s 2352 disc.img .\\disc.bin\r\n"
                  "del .\\disc.img\r\n"
                  "del .\\disc.bat\r\n");
    const std::string script = Program() + "\\disc.bat";
    ASSERT_EQ(Recorded().starts, (std::vector<std::string>{"\"" + script + "\""}));
    // Split as the system splits it, the quoted command line names the script and nothing else.
    EXPECT_EQ(discrules::ApplyWordRules<char>(Recorded().starts[0]),
              (std::vector<std::string>{script}));

    // disc.ctl lies in the current directory and walks the program folder's tree.
    const std::string control = Text(dir.Read("disc.ctl"));
    EXPECT_NE(control.find(std::string(".\\LICENSE\\") + c.systemArea + "\r\n"), std::string::npos);
    EXPECT_NE(control.find("\tSource " + Program() + "\\disc\\SYSTEM.CNF\r\n"), std::string::npos);
    EXPECT_FALSE(dir.Exists("Program Folder\\disc.ctl"));
    EXPECT_TRUE(Recorded().boxes.empty());
  }
}

// Without the tree beside the program (an installed program, started where a rip lies) a build
// would describe nothing, or leave an earlier disc.ctl for buildcd: nothing is written or started,
// and the message says what to run instead.
TEST_F(BuildDriver, MissingTreeBuildsNothingAndSaysWhatToRun) {
  fs::remove_all(dir.path() / "Program Folder" / "disc");
  dir.Write("disc.ctl", "earlier");
  const std::string head = "The program's folder " + platform::MessagePath(Program()) +
                           " holds no disc folder, so there is no tree to build: nothing is "
                           "built. ";
  struct Case {
    bool tree, program; // in the current directory
    std::string hint;
  };
  const std::string name = platform::ProgramFilePath().substr(
      platform::ProgramFilePath().rfind('\\') + 1);
  const Case cases[] = {
      {false, false,
       "Build in the folder that ripcd made, with the copy of the program that it put there: run "
       "the command that ripcd printed"},
      {true, false,
       "Build in the folder that ripcd made, with the copy of the program that it put there: run "
       "the command that ripcd printed"},
      {true, true,
       "This folder holds a rip with its own copy of the program: run " +
           platform::MessagePath(".\\" + name) + " AREA EU BUILD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    Recorded().Clear();
    fs::current_path(dir.path());
    if (c.tree) dir.Write("disc\\SYSTEM.CNF", "cnf");
    if (c.program) dir.WriteProgram(name);
    BuildCD(session, nullptr, "AREA EU BUILD");
    EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", head + c.hint}}));
    EXPECT_TRUE(Recorded().starts.empty());
    EXPECT_EQ(Text(dir.Read("disc.ctl")), "earlier");
    EXPECT_FALSE(dir.Exists("Program Folder\\disc.bat"));
  }
}

TEST_F(BuildDriver, UnwritableScriptIsReportedAndNothingStarts) {
  fs::create_directories(dir.path() / "Program Folder" / "disc.bat"); // a folder in the way
  BuildCD(session);
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "BuildCD() Fail!"}}));
  EXPECT_TRUE(Recorded().starts.empty());
}

TEST_F(BuildDriver, ControlFileThatCannotBeCreatedStopsTheBuild) {
  dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
  dir.Write("disc.ctl\\KEEP.TXT", "the user's"); // a folder where disc.ctl should go
  BuildCD(session);
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "CreateCtl() Fail!"}}));
  EXPECT_TRUE(Recorded().starts.empty());
  EXPECT_FALSE(dir.Exists("Program Folder\\disc.bat"));
  EXPECT_TRUE(dir.Exists("disc.ctl\\KEEP.TXT"));
}

// Fills the disk that `path` lies on, so that the next write there fails as on a full disk.
void FillDisk(const fs::path& path) {
  std::FILE* filler = std::fopen(path.string().c_str(), "wb");
  if (!filler) return;
  const std::vector<char> block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
         std::fflush(filler) == 0) {
  }
  std::fclose(filler);
}

// What a build on a small disk did, as the child that ran it reports it.
std::string Outcome(const TempFolder& dir, std::initializer_list<const char*> files) {
  std::ostringstream said;
  for (const Box& box : Recorded().boxes) said << box.caption << ": " << box.text << "\n";
  said << Recorded().starts.size() << " started";
  for (const char* file : files)
    if (dir.Exists(file)) said << ", " << file << " is there";
  return said.str();
}

// A full disk under the current directory cuts disc.ctl short: buildcd would build a disc of the
// lines it kept, so it is removed, named, and neither the script is written nor anything started.
TEST_F(BuildDriver, ControlFileCutShortByAFullDiskIsRemovedAndNothingStarts) {
  dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
  fs::create_directories(dir.path() / "current");
  const auto said = OnSmallDisk(dir.path() / "current", 64, [&] {
    for (const char* tool : {"buildcd", "stripiso"})
      dir.WriteProgram(std::string("current\\utility\\") + tool);
    FillDisk("filler");
    BuildCD(session);
    return Outcome(dir, {"current\\disc.ctl", "Program Folder\\disc.bat"});
  });
  if (!said) GTEST_SKIP() << "this system lets no test make a disk of its own";
  EXPECT_EQ(*said, "Vellisk: " + platform::MessagePath(".\\disc.ctl") +
                       " could not be written whole (is the disk full?): it is "
                   "removed and the disc is not built\n0 started");
}

// The same for the script, on a full disk under the program folder, with disc.ctl whole.
TEST_F(BuildDriver, ScriptCutShortByAFullDiskIsRemovedAndNotStarted) {
  const auto said = OnSmallDisk(dir.path() / "Program Folder", 64, [&] {
    fs::current_path(dir.path());
    dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
    FillDisk(dir.path() / "Program Folder" / "filler");
    BuildCD(session);
    return Outcome(dir, {"disc.ctl", "Program Folder\\disc.bat"});
  });
  if (!said) GTEST_SKIP() << "this system lets no test make a disk of its own";
  EXPECT_EQ(*said, "Vellisk: " + platform::MessagePath(Program() + "\\disc.bat") +
                       " could not be written whole (is the disk full?): it is removed "
                       "and the disc is not built\n0 started, disc.ctl is there");
}

// A survey that could not tell the program folder would have put the tree at "\\disc" and the
// script at "\\disc.bat": the root of the drive. Nothing is built there.
TEST_F(BuildDriver, WithoutAProgramFolderNothingIsBuiltAndTheUserIsTold) {
  dir.Write("disc\\SYSTEM.CNF", "cnf"); // a tree in the current directory, not to be walked
  for (const std::optional<std::string>& folder :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    Recorded().Clear();
    facts.ProgramFolder = folder;
    EXPECT_EQ(BuildCD(session), 0);
    EXPECT_EQ(
        Recorded().boxes,
        (std::vector<Box>{{"Vellisk", "The program's folder is not known, so neither the disc "
                                      "folder nor disc.bat can be found: nothing is built"}}));
    EXPECT_TRUE(Recorded().starts.empty());
    EXPECT_FALSE(dir.Exists("disc.ctl"));
  }
  session.SystemLink = nullptr; // the same without any survey record
  Recorded().Clear();
  BuildCD(session);
  EXPECT_EQ(Recorded().boxes.size(), 1u);
  EXPECT_TRUE(Recorded().starts.empty());
}

// The script and the stripper run hidden; a tool missing from the utility folder is named, and
// the build goes on as before (the script is still written and started).
TEST_F(BuildDriver, AToolMissingFromTheUtilityFolderIsNamed) {
  const std::string utility = platform::MessagePath(dir.AppPath() + "\\utility");
  fs::remove(dir.path() / "utility" / "stripiso");
  BuildCD(session);
  EXPECT_EQ(Recorded().boxes,
            (std::vector<Box>{{"Vellisk", "The utility folder " + utility +
                                              " lacks stripiso: the disc cannot be built"}}));
  EXPECT_EQ(Recorded().starts.size(), 1u);
  EXPECT_TRUE(dir.Exists("Program Folder\\disc.bat"));

  Recorded().Clear();
  fs::remove_all(dir.path() / "utility");
  dir.Write("utility\\buildcd\\KEEP", "a folder is no program");
  BuildCD(session);
  EXPECT_EQ(
      Recorded().boxes,
      (std::vector<Box>{{"Vellisk", "The utility folder " + utility +
                                        " lacks buildcd, stripiso: the disc cannot be built"}}));

  Recorded().Clear();
  EXPECT_EQ(StripXA("in.XA", "out.bin"), 1);
  EXPECT_EQ(Recorded().boxes,
            (std::vector<Box>{{"Vellisk", "The utility folder " + utility +
                                              " lacks sectrim: nothing is stripped"}}));
  EXPECT_EQ(Recorded().starts,
            (std::vector<std::string>{".\\utility\\sectrim \"in.XA\" \"out.bin\""}));
}

TEST(StripXA, QuotesBothPathsAndReportsTheLaunch) {
  struct Case {
    const char* input;
    const char* output;
    const char* command;
  };
  const Case cases[] = {
      {"C:\\in.XA", "C:\\out.bin", ".\\utility\\sectrim \"C:\\in.XA\" \"C:\\out.bin\""},
      {"C:\\My Music\\in.XA", "D:\\a b.bin",
       ".\\utility\\sectrim \"C:\\My Music\\in.XA\" \"D:\\a b.bin\""},
      {"", "", ".\\utility\\sectrim \"\" \"\""},
      // A folder path ends in a backslash, which must not escape the closing quote.
      {"C:\\in\\", "D:\\out\\", ".\\utility\\sectrim \"C:\\in\\\\\" \"D:\\out\\\\\""},
      // A quote in a path (possible on posix) is escaped, with the backslashes before it doubled.
      {"a\"b", "c\\\"d", ".\\utility\\sectrim \"a\\\"b\" \"c\\\\\\\"d\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(StripperCommand(c.input, c.output), c.command);
    // Blanks stay inside their path and empty paths still arrive as two words.
    EXPECT_EQ(discrules::ApplyWordRules<char>(c.command),
              (std::vector<std::string>{".\\utility\\sectrim", c.input, c.output}));
    for (bool succeeds : {true, false}) {
      Recorded().Clear();
      Recorded().startSucceeds = succeeds;
      EXPECT_EQ(StripXA(c.input, c.output), succeeds ? 1 : 0);
      EXPECT_EQ(Recorded().starts, (std::vector<std::string>{c.command}));
    }
  }
}

} // namespace
} // namespace vellisk
