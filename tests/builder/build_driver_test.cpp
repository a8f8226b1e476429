#include "builder/build_driver.h"

#include "layout/layout_session.h"
#include "platform/word_rules.h"
#include "shell/records.h"
#include "tests/builder/print_box.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellisk {
namespace {

using testing::Box;
using testing::Recorded;
using testing::TempFolder;
namespace fs = std::filesystem;

std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The current directory holds disc.ctl; the program folder, a different one, holds the tree and
// the script. Its name has a blank, as "Program Files" has.
class BuildDriver : public ::testing::Test {
protected:
  void SetUp() override {
    Recorded().Clear();
    fs::create_directories(dir.path() / "Program Folder");
    facts.ProgramFolder = dir.AppPath() + "\\Program Folder";
    session.SystemLink = &facts;
  }
  const std::string& Program() const { return *facts.ProgramFolder; }
  TempFolder dir;
  SystemInfo facts{};
  LayoutSession session{};
};

TEST_F(BuildDriver, WritesTheSixLinesAndStartsTheScriptByItsQuotedPath) {
  struct Case {
    int region;
    const char* option;
    const char* systemArea;
  };
  const Case cases[] = {{0, "-zjp", "LICENSEJ.DAT"}, {1, "-zus", "LICENSEA.DAT"}, {2, "-zeu", "LICENSEE.DAT"}};
  dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    Recorded().Clear();
    session.Region = c.region;
    BuildCD(session);

    EXPECT_EQ(Text(dir.Read("Program Folder\\disc.bat")),
              std::string(".\\utility\\buildcd -e1 -i -l -m ") + c.option + " disc.cti\r\n"
              "del .\\CDW900E.TOC\r\n"
              "del .\\QSHEET.TOC\r\n"
              ".\\utility\\stripiso s 2352 disc.img .\\disc.bin\r\n"
              "del .\\disc.img\r\n"
              "del .\\disc.bat\r\n");
    const std::string script = Program() + "\\disc.bat";
    ASSERT_EQ(Recorded().starts, (std::vector<std::string>{"\"" + script + "\""}));
    // Split as the system splits it, the quoted command line names the script and nothing else.
    EXPECT_EQ(platform::ApplyWordRules<char>(Recorded().starts[0]), (std::vector<std::string>{script}));

    // disc.ctl lies in the current directory and walks the program folder's tree.
    const std::string control = Text(dir.Read("disc.ctl"));
    EXPECT_NE(control.find(std::string(".\\LICENSE\\") + c.systemArea + "\r\n"), std::string::npos);
    EXPECT_NE(control.find("\tSource " + Program() + "\\disc\\SYSTEM.CNF\r\n"), std::string::npos);
    EXPECT_FALSE(dir.Exists("Program Folder\\disc.ctl"));
    EXPECT_TRUE(Recorded().boxes.empty());
  }
}

TEST_F(BuildDriver, MissingTreeStillWritesAndStartsTheScript) {
  dir.Write("disc.ctl", "earlier");
  BuildCD(session);
  EXPECT_EQ(Text(dir.Read("disc.ctl")), "earlier");
  EXPECT_TRUE(dir.Exists("Program Folder\\disc.bat"));
  EXPECT_EQ(Recorded().starts.size(), 1u);
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(BuildDriver, UnwritableScriptIsReportedAndNothingStarts) {
  fs::create_directories(dir.path() / "Program Folder" / "disc.bat"); // a folder in the way
  BuildCD(session);
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "BuildCD() Fail!"}}));
  EXPECT_TRUE(Recorded().starts.empty());
}

TEST(StripXA, QuotesBothPathsAndReportsTheLaunch) {
  struct Case {
    const char* input;
    const char* output;
    const char* command;
  };
  const Case cases[] = {
      {"C:\\in.XA", "C:\\out.bin", ".\\utility\\sectrim \"C:\\in.XA\" \"C:\\out.bin\""},
      {"C:\\My Music\\in.XA", "D:\\a b.bin", ".\\utility\\sectrim \"C:\\My Music\\in.XA\" \"D:\\a b.bin\""},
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
    EXPECT_EQ(platform::ApplyWordRules<char>(c.command),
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
