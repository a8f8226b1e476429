#include "builder/batch_mode.h"

#include "layout/layout_session.h"
#include "layout/records.h"
#include "support/line_reader.h"
#include "support/records.h"
#include "tests/builder/print_box.h"
#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

using testing::Box;
using testing::Recorded;
using testing::TempFolder;

struct Time {
  int32_t minute, second, frame;
};

// The global records as start-up leaves them, with the temporary folder as program folder.
class BatchMode : public ::testing::Test {
protected:
  void SetUp() override {
    Recorded().Clear();
    LayoutSessionInstance() = LayoutSession{};
    SystemInfoInstance().ProgramFolder = dir.AppPath();
    gLayoutSession = &LayoutSessionInstance();
    gSystemInfo = &SystemInfoInstance();
    gLineReader = &LineReaderInstance();
    gLayoutSession->SystemLink = gSystemInfo;
    gLayoutSession->ReaderLink = gLineReader;
    for (const char* tool : {"buildcd", "stripiso", "sectrim"})
      dir.WriteProgram(std::string("utility\\") + tool);
  }
  LayoutSession& Session() { return *gLayoutSession; }
  std::string Script() const { return "\"" + dir.AppPath() + "\\disc.bat\""; }
  TempFolder dir;
};

// A number that is no sector is refused; BASE then goes on as with no number, so the start time
// shown is the one in force. The conversion does not overflow on any length of digits.
TEST_F(BatchMode, BaseOutsideTheSectorNumbersIsRefusedAndTheStartSectorStays) {
  const char* const refused[] = {"-5", "-1", "2147483648", "99999999999",
                                 "-999999999999999999999999999999"};
  for (const char* number : refused) {
    SCOPED_TRACE(number);
    SetUp();
    LayoutSession& session = Session();
    session.StartSector = 77;
    session.RunningSector = 90;
    session.AreaSecond = 24; // the area time 00:24:00
    const std::string line = std::string("BASE ") + number;
    RunBatch(line.c_str());
    const std::string refusal =
        line + " is no sector number from 0 to 2147483647: the start sector stays 77";
    EXPECT_EQ(Recorded().boxes,
              (std::vector<Box>{{"Vellisk", refusal}, {"", "Start Time 00:25:02"}}));
    EXPECT_EQ(session.StartSector, 77);
    EXPECT_EQ(session.RunningSector, 77);
  }
  // The largest sector number is taken; the time shows its low 24 bits, as for any other.
  SetUp();
  RunBatch("BASE 2147483647");
  EXPECT_EQ(Session().StartSector, 2147483647);
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"", "Start Time 144:16:15"}}));
}

std::string Words(const char* filler, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + filler + std::to_string(i);
  return text;
}

// The part of the session that the keywords change.
struct SessionState {
  int32_t region;
  int32_t startSector;
  int32_t runningSector;
  Time area;
};

TEST_F(BatchMode, KeywordsActInCommandLineOrder) {
  const char* const kScript = "<script>";
  struct Case {
    std::string line;
    SessionState before;
    std::vector<std::string> boxes;  // texts of boxes without a caption
    std::vector<std::string> starts; // kScript stands for the quoted disc.bat path
    SessionState after;
  };
  const Case cases[] = {
      // line, before {region, start, running, area}, boxes, starts, after
      {"AREA eu BASE 4650",
       {0, 0, 1, {0, 0, 0}},
       {"Start Time 01:02:00"},
       {},
       {2, 4650, 4650, {0, 0, 0}}},
      {"area na", {0, 0, 1, {0, 0, 0}}, {}, {}, {1, 0, 1, {0, 0, 0}}},
      {"AREA eu AREA", {0, 0, 1, {0, 0, 0}}, {}, {}, {0, 0, 1, {0, 0, 0}}},
      {"AREA xx", {2, 0, 1, {0, 0, 0}}, {}, {}, {0, 0, 1, {0, 0, 0}}},
      {"BASE 4650",
       {0, 0, 1, {0, 24, 0}},
       {"Start Time 01:26:00"},
       {},
       {0, 4650, 4650, {0, 24, 0}}},
      {"base 2250",
       {0, 0, 1, {0, 40, 0}},
       {"Start Time 00:70:00"},
       {},
       {0, 2250, 2250, {0, 40, 0}}},
      {"BASE 74", {0, 0, 1, {0, 0, 74}}, {"Start Time 00:00:148"}, {}, {0, 74, 74, {0, 0, 74}}},
      {"BASE 16777216",
       {0, 0, 1, {0, 24, 0}},
       {"Start Time 00:24:00"},
       {},
       {0, 16777216, 16777216, {0, 24, 0}}},
      {"BASE abc", {0, 77, 78, {0, 0, 0}}, {"Start Time 00:01:02"}, {}, {0, 77, 77, {0, 0, 0}}},
      {"BUILD BASE 0 BUILD",
       {0, 0, 1, {0, 0, 0}},
       {"Start Time 00:24:00"},
       {kScript, kScript},
       {0, 0, 0, {0, 0, 0}}},
      {"XA BUILD out.bin",
       {0, 0, 1, {0, 0, 0}},
       {},
       {".\\utility\\sectrim \"BUILD\" \"out.bin\"", kScript},
       {0, 0, 1, {0, 24, 0}}},
      {"xa \"in put.XA\"",
       {0, 0, 1, {0, 0, 0}},
       {},
       {".\\utility\\sectrim \"in put.XA\" \"\""},
       {0, 0, 1, {0, 0, 0}}},
      // 25 words: 20 and 21 serve the keyword at 19, and are never keywords themselves.
      {Words("w", 19) + " BASE 75 BASE 150 XA x",
       {0, 0, 1, {0, 0, 0}},
       {"Start Time 00:01:00"},
       {},
       {0, 75, 75, {0, 0, 0}}},
      {Words("w", 19) + " XA IN BUILD BUILD BUILD BUILD",
       {0, 0, 1, {0, 0, 0}},
       {},
       {".\\utility\\sectrim \"IN\" \"BUILD\""},
       {0, 0, 1, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    LayoutSession& session = Session();
    session.Region = c.before.region;
    session.StartSector = c.before.startSector;
    session.RunningSector = c.before.runningSector;
    session.AreaMinute = c.before.area.minute;
    session.AreaSecond = c.before.area.second;
    session.AreaFrame = c.before.area.frame;

    RunBatch(c.line.c_str());

    std::vector<Box> boxes;
    for (const auto& text : c.boxes) boxes.push_back({"", text});
    EXPECT_EQ(Recorded().boxes, boxes);
    std::vector<std::string> starts;
    for (const auto& start : c.starts) starts.push_back(start == kScript ? Script() : start);
    EXPECT_EQ(Recorded().starts, starts);
    EXPECT_EQ(session.Region, c.after.region);
    EXPECT_EQ(session.StartSector, c.after.startSector);
    EXPECT_EQ(session.RunningSector, c.after.runningSector);
    EXPECT_EQ(session.AreaMinute, c.after.area.minute);
    EXPECT_EQ(session.AreaSecond, c.after.area.second);
    EXPECT_EQ(session.AreaFrame, c.after.area.frame);
  }
}

TEST_F(BatchMode, HolAppliesTheFileListNamedAsWritten) {
  dir.Write("Lists\\Demo.TXT", "SADR 300\r\nDIR 33\r\n");
  RunBatch("hol .\\Lists\\Demo.TXT");
  EXPECT_EQ(Session().StartSector, 300);
  EXPECT_EQ(Session().RunningSector, 302);
  EXPECT_TRUE(Recorded().boxes.empty());

  // Slashes too: a posix shell passes ./filelist.txt on unchanged, where it eats the backslash of
  // .\filelist.txt written without quotes.
  LayoutSessionInstance() = LayoutSession{};
  RunBatch("HOL ./Lists/Demo.TXT");
  EXPECT_EQ(Session().RunningSector, 302);
  EXPECT_TRUE(Recorded().boxes.empty());

  RunBatch("HOL");
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "UpdateEXE() Fail!"}}));
}

// The status says whether every step did its work; a BUILD after a HOL that failed in the same run
// starts nothing, and says why. A later HOL that works lets BUILD build again.
TEST_F(BatchMode, StatusIsOneWhenAStepFailedAndBuildWaitsForAGoodTable) {
  dir.Write("good.txt", "SADR 30\r\n");
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const std::string refusal = "BUILD: the disc is not built, since the game's table was not "
                              "written as HOL .\\gone.txt asks: UpdateEXE() Fail!";
  struct Case {
    const char* line;
    bool startSucceeds;
    int status;
    std::vector<Box> boxes;
    size_t starts;
  };
  const Case cases[] = {
      {"HOL .\\good.txt BUILD", true, 0, {}, 1},
      {"BASE 5", true, 0, {{"", "Start Time 00:00:05"}}, 0},
      {"HOL .\\gone.txt BUILD",
       true,
       1,
       {{"Vellisk", "UpdateEXE() Fail!"}, {"Vellisk", refusal}},
       0},
      {"HOL .\\gone.txt HOL .\\good.txt BUILD", true, 1, {{"Vellisk", "UpdateEXE() Fail!"}}, 1},
      {"BASE -1",
       true,
       1,
       {{"Vellisk", "BASE -1 is no sector number from 0 to 2147483647: the start sector stays 0"},
        {"", "Start Time 00:00:00"}},
       0},
      {"BUILD",
       false,
       1,
       {{"Vellisk",
         Script().substr(1, Script().size() - 2) + " could not be started: the disc is not built"}},
       1},
      {"XA in out",
       false,
       1,
       {{"Vellisk", "XA: .\\utility\\sectrim \"in\" \"out\" could not be started"}},
       1},
      {"WAIT", true, 1, {{"Vellisk", "WAIT: no BUILD before it started the tools"}}, 0},
      {"PATCH", true, 1, {{"Vellisk", "PATCH: no BUILD WAIT before it made a new disc.bin: no patch is made"}}, 0},
      {"nothing here", true, 1, {{"Vellisk", kBatchUsage}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    Recorded().startSucceeds = c.startSucceeds;
    EXPECT_EQ(RunBatch(c.line), c.status);
    EXPECT_EQ(Recorded().boxes, c.boxes);
    EXPECT_EQ(Recorded().starts.size(), c.starts);
    EXPECT_TRUE(Recorded().waits.empty());
  }
}

// BUILD keeps its script only for a WAIT that follows; WAIT waits for that one, and a script that
// left no new disc.bin is a build that failed.
TEST_F(BatchMode, WaitWaitsForTheScriptOfTheBuildBeforeIt) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  dir.Write("disc.bin", "an image of an earlier build");
  EXPECT_EQ(RunBatch("BUILD WAIT"), 1);
  EXPECT_EQ(Recorded().starts, std::vector<std::string>{Script()});
  EXPECT_EQ(Recorded().waits, std::vector<intptr_t>{1});
  ASSERT_EQ(Recorded().boxes.size(), 1u);
  EXPECT_EQ(Recorded().boxes[0].text.rfind("The tools made no new disc.bin in ", 0), 0u);
}

TEST(SetArea, UpperCasesItsCopyAndKnowsThreeNames) {
  struct Case {
    const char* text;
    int32_t region;
    const char* after;
  };
  const Case cases[] = {{"JP", 0, "JP"}, {"na", 1, "NA"},   {"Eu", 2, "EU"},
                        {"", 0, ""},     {"USA", 0, "USA"}, {"eu ", 0, "EU "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LayoutSession session{};
    session.Region = 2;
    std::string text = c.text;
    SetArea(session, text);
    EXPECT_EQ(session.Region, c.region);
    EXPECT_EQ(text, c.after);
  }
}

} // namespace
} // namespace vellisk
