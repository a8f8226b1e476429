// Batch mode of the real program: boxes, the patched executable, disc.ctl, disc.bat, and the
// script run to its end with stand-ins for the disc tools.
#include "tests/e2e/batch_run.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace vellisk::testing {

inline void PrintTo(const Box& box, std::ostream* out) {
  *out << "{\"" << box.caption << "\", \"" << box.text << "\"}";
}

namespace {

namespace fs = std::filesystem;

constexpr int32_t kTableOffset = 0x87654; // profile of SLUS00747: 983 entries of 8 bytes
constexpr int32_t kTableBytes = 983 * 8;

std::string Text(const std::vector<unsigned char>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string Script(const char* option) {
  return std::string(".\\utility\\buildcd -e1 -i -l -m ") + option +
         " disc.cti\r\n"
         "del .\\CDW900E.TOC\r\n"
         "del .\\QSHEET.TOC\r\n"
         ".\\utility\\stripiso s 2352 disc.img .\\disc.bin\r\n"
         "del .\\disc.img\r\n"
         "del .\\disc.bat\r\n";
}

bool WaitUntil(const std::function<bool()>& done,
               std::chrono::seconds allowed = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

uint8_t CheckByteOf(const std::vector<unsigned char>& bytes) {
  uint8_t check = 0;
  for (size_t at = 0; at < bytes.size(); at += 512) check ^= bytes[at];
  return check;
}

class BatchE2E : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string missing = MissingPrerequisite();
    if (!missing.empty()) GTEST_SKIP() << missing;
    const fs::path bin = TestProgramFolder().parent_path() / "bin";
    suffix_ = fs::exists(bin / "vellisk.exe") ? ".exe" : "";
    built_ = bin / ("vellisk" + suffix_);
    ASSERT_TRUE(fs::exists(built_)) << built_;
    for (const char* tool : {"buildcd", "stripiso", "sectrim"}) {
      fs::create_directories(dir.path() / "utility");
      fs::copy_file(TestProgramFolder() / "standins" / (tool + suffix_),
                    dir.path() / "utility" / (tool + suffix_));
    }
    dir.Write("disc.cti", "disc description");
  }

  void TearDown() override {
    // Scripts still running would write into a folder that is being removed.
    WaitUntil([&] { return !dir.Exists("disc.bat"); }, std::chrono::seconds(30));
  }

  // The program is copied into `programFolder` (under the test folder), which becomes the folder
  // of the tree "disc" and of disc.bat; the test folder stays the current directory.
  ProgramRun Run(const std::string& arguments, const std::string& programFolder = "") {
    const fs::path folder = dir.path() / programFolder;
    fs::create_directories(folder);
    const fs::path program = folder / ("vellisk" + suffix_);
    if (!fs::exists(program)) fs::copy_file(built_, program);
    ProgramRun run = RunProgram(program, arguments, dir.path());
    EXPECT_TRUE(run.finished);
    // Start-up's device registration may fail on a system without raw input; that box is its own.
    std::vector<Box> boxes;
    for (const Box& box : run.boxes)
      if (box.caption != "InitializeDevices()") boxes.push_back(box);
    run.boxes = boxes;
    // A step that failed said so in a box of the product's caption, and only then is the status 1.
    const bool failed = std::any_of(boxes.begin(), boxes.end(),
                                    [](const Box& box) { return box.caption == "Vellisk"; });
    EXPECT_EQ(run.exitCode, failed ? 1 : 0);
    return run;
  }

  // Lines of a tool's log, path separators as the application writes them.
  std::vector<std::string> Log(const char* tool) const {
    std::string text = Text(dir.Read(std::string(tool) + ".log"));
    for (char& c : text)
      if (c == '/') c = '\\';
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }

  bool ScriptDone() const {
    return !dir.Exists("disc.bat") && !dir.Exists("disc.img") && dir.Exists("disc.bin");
  }

  TempFolder dir;
  std::string suffix_;
  fs::path built_;
};

TEST_F(BatchE2E, WorkedExampleLaysOutTheGameAndRunsTheScript) {
  const auto data = Pattern(10000, 1);
  const auto movie = Pattern(4096, 2);
  const auto exe = Pattern(size_t(kTableOffset + kTableBytes) + 300, 3);
  dir.Write("disc\\DATA.BIN", data);
  dir.Write("disc\\MOVIE\\INTRO.STR", movie);
  dir.Write("disc\\SLUS_007.47", exe);
  dir.Write("filelist.txt",
            "; demo\r\nHOL SLUS00747\r\nSADR 23\r\nDIR 40\r\nFILE .\\disc\\DATA.BIN\r\n"
            "FILE .\\disc\\MOVIE\\INTRO.STR\r\nEXE .\\disc\\SLUS_007.47\r\n");

  const ProgramRun run = Run("AREA eu BASE 4650 HOL .\\filelist.txt BUILD");
  EXPECT_EQ(run.boxes, (std::vector<Box>{{"", "Start Time 01:02:00"}}));

  // The file list: DATA.BIN at 25 (after 2 directory sectors), 5 sectors; the stream at 30.
  const auto patched = dir.Read("disc\\SLUS_007.47");
  ASSERT_EQ(patched.size(), exe.size());
  const std::vector<unsigned char> entries = {
      0x10, 0x27, 0x00, 0x00, 0x19, 0x00, 0x00, CheckByteOf(data),
      0x00, 0x10, 0x00, 0x00, 0x1E, 0x00, 0x00, 0xFF};
  EXPECT_EQ(std::vector<unsigned char>(patched.begin() + kTableOffset,
                                       patched.begin() + kTableOffset + 16),
            entries);
  EXPECT_TRUE(std::equal(exe.begin(), exe.begin() + kTableOffset, patched.begin()));
  EXPECT_TRUE(std::equal(exe.begin() + kTableOffset + kTableBytes, exe.end(),
                         patched.begin() + kTableOffset + kTableBytes));

  const std::string control = Text(dir.Read("disc.ctl"));
  EXPECT_NE(control.find("\tSystemArea\t\t\t\t\t.\\LICENSE\\LICENSEE.DAT\r\n"), std::string::npos);
  EXPECT_NE(control.find("\t\t\t\t\tXASource " + dir.AppPath() + "\\disc\\MOVIE\\INTRO.STR\r\n"),
            std::string::npos);

  // The script ran to its end: each tool saw what the lines before it had left.
  ASSERT_TRUE(WaitUntil([&] { return ScriptDone(); }));
  EXPECT_EQ(Text(dir.Read("buildcd.script")), Script("-zeu"));
  EXPECT_EQ(Log("buildcd"), (std::vector<std::string>{
                                "buildcd|-e1|-i|-l|-m|-zeu|disc.cti|present: disc.ctl disc.bat"}));
  EXPECT_EQ(Log("stripiso"),
            (std::vector<std::string>{
                "stripiso|s|2352|disc.img|.\\disc.bin|present: disc.ctl disc.bat disc.img"}));
  EXPECT_EQ(Text(dir.Read("disc.bin")), "STRIPPED\nIMAGE OF\n" + control);
  for (const char* gone : {"disc.img", "QSHEET.TOC", "CDW900E.TOC", "disc.bat"})
    EXPECT_FALSE(dir.Exists(gone)) << gone;
}

TEST_F(BatchE2E, ScriptInAProgramFolderWithBlanksRunsInTheCurrentDirectory) {
  dir.Write("Program Folder\\disc\\SYSTEM.CNF", "cnf");
  const ProgramRun run = Run("BUILD", "Program Folder");
  EXPECT_TRUE(run.boxes.empty());
  const std::string tree = dir.AppPath() + "\\Program Folder\\disc";
  EXPECT_NE(Text(dir.Read("disc.ctl")).find("\tSource " + tree + "\\SYSTEM.CNF\r\n"),
            std::string::npos);
  EXPECT_FALSE(dir.Exists("Program Folder\\disc.ctl"));

  // Its last line deletes .\disc.bat of the current directory, so the program folder keeps it.
  ASSERT_TRUE(WaitUntil([&] { return dir.Exists("disc.bin") && !dir.Exists("disc.img"); }));
  EXPECT_EQ(Text(dir.Read("Program Folder\\disc.bat")), Script("-zjp"));
  EXPECT_EQ(Log("buildcd").size(), 1u);
}

TEST_F(BatchE2E, BaseAddsTheAreaTimeWithoutCarry) {
  dir.Write("area.txt", "AREA 00:40:00\r\n");
  const ProgramRun run = Run("HOL .\\area.txt BASE 2250");
  EXPECT_EQ(run.boxes, (std::vector<Box>{{"", "Start Time 00:70:00"}}));
}

TEST_F(BatchE2E, BuildTwiceTogglesTheAreaTimeAndBuildsBothTimes) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const ProgramRun run = Run("BUILD BASE 0 build BASE 0");
  EXPECT_EQ(run.boxes,
            (std::vector<Box>{{"", "Start Time 00:24:00"}, {"", "Start Time 00:00:00"}}));
  EXPECT_TRUE(dir.Exists("disc.ctl"));
  ASSERT_TRUE(WaitUntil([&] { return ScriptDone() && Log("stripiso").size() == 2; }));
  EXPECT_EQ(Log("buildcd")[0].rfind("buildcd|-e1|-i|-l|-m|-zjp|disc.cti|", 0), 0u);
}

// The two scripts share their files and one folder: the second starts when the first has ended,
// so each tool sees what its own script left, and WAIT waits for the last with nothing running
// beside it.
TEST_F(BatchE2E, SecondBuildStartsWhenTheFirstScriptHasEnded) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const ProgramRun run = Run("BUILD BUILD WAIT");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_FALSE(dir.Exists("disc.bat"));
  EXPECT_TRUE(ScriptDone());
  const std::string tools = "disc.cti|present: disc.ctl disc.bat";
  EXPECT_EQ(Log("buildcd"),
            (std::vector<std::string>{"buildcd|-e1|-i|-l|-m|-zjp|" + tools,
                                      "buildcd|-e1|-i|-l|-m|-zjp|" + tools + " disc.bin"}));
  EXPECT_EQ(Log("stripiso"),
            (std::vector<std::string>{
                "stripiso|s|2352|disc.img|.\\disc.bin|present: disc.ctl disc.bat disc.img",
                "stripiso|s|2352|disc.img|.\\disc.bin|present: disc.ctl disc.bat disc.img "
                "disc.bin"}));
}

// The tree and the script belong beside the program: a program folder without "disc" (an
// installed program started in a rip) builds nothing, leaves no file, and says what to run.
TEST_F(BatchE2E, ProgramFolderWithoutADiscFolderBuildsNothingAndSaysWhatToRun) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const std::string installed = dir.AppPath() + "\\installed";
  std::string shown = installed;
  if (suffix_.empty()) std::replace(shown.begin(), shown.end(), '\\', '/');
  const std::string head = "The program's folder " + shown +
                           " holds no disc folder, so there is no tree to build: nothing is "
                           "built. ";
  const ProgramRun elsewhere = Run("BUILD WAIT", "installed");
  EXPECT_EQ(elsewhere.exitCode, 1);
  ASSERT_FALSE(elsewhere.boxes.empty());
  EXPECT_EQ(elsewhere.boxes[0].text,
            head + "Build in the folder that ripcd made, with the copy of the program that it put "
                   "there: run the command that ripcd printed");

  // With the rip's own copy here, the message names it and the words to give it.
  fs::copy_file(built_, dir.path() / ("vellisk" + suffix_));
  const ProgramRun inRip = Run("AREA JP BUILD", "installed");
  EXPECT_EQ(inRip.exitCode, 1);
  const std::string copy = suffix_.empty() ? "./vellisk" : ".\\vellisk.exe";
  EXPECT_EQ(inRip.boxes, (std::vector<Box>{{"Vellisk", head + "This folder holds a rip with its "
                                                              "own copy of the program: run " +
                                                              copy + " AREA JP BUILD"}}));
  for (const char* left : {"disc.ctl", "disc.bat", "installed\\disc.bat", "installed\\disc.ctl"})
    EXPECT_FALSE(dir.Exists(left)) << left;
}

TEST_F(BatchE2E, XaTakesTheNextTwoWordsAndBuildIsStillAKeyword) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const ProgramRun run = Run("XA BUILD out.bin");
  EXPECT_TRUE(run.boxes.empty());
  ASSERT_TRUE(WaitUntil([&] { return dir.Exists("sectrim.log"); }));
  ASSERT_EQ(Log("sectrim").size(), 1u);
  EXPECT_EQ(Log("sectrim")[0].rfind("sectrim|BUILD|out.bin|present:", 0), 0u);
  EXPECT_TRUE(dir.Exists("disc.ctl"));
  EXPECT_TRUE(WaitUntil([&] { return ScriptDone(); }));
}

TEST_F(BatchE2E, WordsFrom20OnAreOnlyArguments) {
  std::string line;
  for (int i = 0; i < 19; ++i) line += "w" + std::to_string(i) + " ";
  line += "XA IN OUT BASE 75 BUILD"; // XA at 19; its arguments at 20 and 21
  const ProgramRun run = Run(line);
  EXPECT_TRUE(run.boxes.empty());
  ASSERT_TRUE(WaitUntil([&] { return dir.Exists("sectrim.log"); }));
  EXPECT_EQ(Log("sectrim")[0].rfind("sectrim|IN|OUT|present:", 0), 0u);
  EXPECT_FALSE(dir.Exists("disc.ctl"));
  EXPECT_FALSE(dir.Exists("disc.bat"));
}

// A command line without a keyword is most likely a mistyped one: it is told how batch mode reads
// its words, once, and ends with status 1.
TEST_F(BatchE2E, NoKeywordShowsTheUsageOnceAndFails) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const ProgramRun run = Run("hello world 4650 .\\filelist.txt");
  EXPECT_EQ(run.exitCode, 1);
  ASSERT_FALSE(run.boxes.empty());
  EXPECT_EQ(run.boxes[0].caption, "Vellisk");
  // A box on a window system, its lines on standard error elsewhere: one usage either way.
  const auto usages = std::count_if(run.boxes.begin(), run.boxes.end(), [](const Box& box) {
    return box.text.rfind("Batch mode takes a command line of keywords", 0) == 0;
  });
  EXPECT_EQ(usages, 1);
  EXPECT_FALSE(dir.Exists("disc.ctl"));
  EXPECT_FALSE(dir.Exists("disc.bat"));
}

// WAIT returns when the script has ended, with the tools' outcome; a BUILD after a HOL that failed
// starts nothing, and a WAIT then has nothing to wait for.
TEST_F(BatchE2E, WaitEndsWithTheScriptAndItsOutcome) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const ProgramRun built = Run("BUILD WAIT");
  EXPECT_EQ(built.exitCode, 0);
  EXPECT_TRUE(built.boxes.empty());
  // Nothing runs on: the script deleted itself before the program ended.
  EXPECT_FALSE(dir.Exists("disc.bat"));
  EXPECT_TRUE(dir.Exists("disc.bin"));

  // The image of the earlier run is no image of this one.
  fs::remove(dir.path() / "utility" / ("stripiso" + suffix_));
  const ProgramRun unmade = Run("BUILD WAIT");
  EXPECT_EQ(unmade.exitCode, 1);
  ASSERT_EQ(unmade.boxes.size(), 2u);
  EXPECT_NE(unmade.boxes[0].text.find("lacks stripiso: the disc cannot be built"),
            std::string::npos);
  EXPECT_EQ(unmade.boxes[1].text.rfind("The tools made no new disc.bin in ", 0), 0u);
  EXPECT_FALSE(dir.Exists("disc.bat"));

  fs::remove(dir.path() / "disc.ctl");
  const ProgramRun refused = Run("HOL .\\missing.txt BUILD WAIT");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.boxes,
            (std::vector<Box>{{"Vellisk", "UpdateEXE() Fail!"},
                              {"Vellisk", "BUILD: the disc is not built, since the game's table "
                                          "was not written as HOL .\\missing.txt asks: "
                                          "UpdateEXE() Fail!"},
                              {"Vellisk", "WAIT: nothing to wait for, since the BUILD before "
                                          "it was refused: HOL .\\missing.txt failed"}}));
  EXPECT_FALSE(dir.Exists("disc.ctl"));
}

// With WAIT the user watches the console: the start time is printed there, and no box stops the
// run until it is answered. Without WAIT it stays a box.
TEST_F(BatchE2E, WithWaitTheStartTimeIsPrintedAndNoBox) {
  dir.Write("disc\\SYSTEM.CNF", "cnf");
  const ProgramRun waited = Run("BASE 4650 BUILD WAIT");
  EXPECT_EQ(waited.exitCode, 0);
  EXPECT_TRUE(waited.boxes.empty());
  EXPECT_NE(waited.output.find("Start Time 01:02:00\n"), std::string::npos) << waited.output;
  const ProgramRun shown = Run("BASE 4650");
  EXPECT_EQ(shown.boxes, (std::vector<Box>{{"", "Start Time 01:02:00"}}));
  EXPECT_EQ(shown.output.find("Start Time"), std::string::npos);
}

TEST_F(BatchE2E, EmptyCommandLineWithoutAWindowSystemExplainsBatchMode) {
  if (suffix_ == ".exe") GTEST_SKIP() << "an empty command line opens the window here";
  const ProgramRun run = Run("");
  ASSERT_FALSE(run.boxes.empty());
  EXPECT_EQ(run.boxes[0].caption, "vellisk");
  EXPECT_EQ(run.boxes[0].text.rfind("no window system here", 0), 0u);
  EXPECT_FALSE(dir.Exists("disc.bat"));
}

} // namespace
} // namespace vellisk::testing
