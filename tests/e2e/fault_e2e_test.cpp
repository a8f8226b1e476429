// The real program under faults of the machine and the file system. In each the program reports
// what failed, ends with exit code 0, and leaves every file of the user whole: as it was, or
// written completely. Faults that cannot be made in a build are skipped with the reason.
#include "tests/e2e/batch_run.h"
#include "tests/e2e/fault_tools.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace vellisk::testing {

inline void PrintTo(const Box& box, std::ostream* out) {
  *out << "{\"" << box.caption << "\", \"" << box.text << "\"}";
}

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using Files = std::map<std::string, Bytes>;

// The profile of SLPS01513: 49 entries at this offset, so a small executable holds its table.
constexpr size_t kTableOffset = 0x2822C;
constexpr size_t kExeSize = kTableOffset + 49 * 8 + 300;
const char* const kList = "HOL SLPS01513\r\nSADR 23\r\nFILE .\\CD\\DATA.BIN\r\nEXE .\\CD\\SLPS_015.13\r\n";
const std::vector<Box> kExtractFailed = {{"Vellisk", "Extract() Fail!"}};

class FaultE2E : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string missing = MissingPrerequisite();
    if (!missing.empty()) GTEST_SKIP() << missing;
    const fs::path bin = TestProgramFolder().parent_path() / "bin";
    const std::string suffix = fs::exists(bin / "vellisk.exe") ? ".exe" : "";
    // A copy of its own in "prog", which is then the folder of the tree "disc" and of disc.bat;
    // the test folder is the current directory.
    fs::create_directories(dir.path() / "prog");
    program_ = dir.path() / "prog" / ("vellisk" + suffix);
    fs::copy_file(bin / ("vellisk" + suffix), program_);
  }

  ProgramRun Run(const std::string& arguments) {
    ProgramRun run = RunProgram(program_, arguments, dir.path());
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    std::vector<Box> boxes; // start-up's device registration has its own box on some systems
    for (const Box& box : run.boxes)
      if (box.caption != "InitializeDevices()") boxes.push_back(box);
    run.boxes = boxes;
    return run;
  }

  // A game laid out by kList: its data file and its executable.
  void WriteGame() {
    dir.Write("CD\\DATA.BIN", Pattern(10000, 1));
    dir.Write("CD\\SLPS_015.13", Pattern(kExeSize, 2));
    dir.Write("filelist.txt", kList);
  }

  fs::path Exe() const { return dir.path() / "CD" / "SLPS_015.13"; }

  // Every file of the user below the test folder: what the program, its copy and the runner's
  // logs are not.
  Files UserFiles() const {
    Files files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      const std::string relative = fs::relative(entry.path(), dir.path()).generic_string();
      if (!entry.is_regular_file() || relative.rfind("prog/", 0) == 0 || relative == "disc.ctl" ||
          relative.rfind("vellisk.stderr", 0) == 0 || relative.rfind("boxwatch", 0) == 0)
        continue;
      files[relative] = dir.Read(relative);
    }
    return files;
  }

  TempFolder dir;
  fs::path program_;
};

TEST_F(FaultE2E, FullDiskWhileTheExecutableIsWrittenLeavesItWhole) {
  const std::string missing = FileSizeLimit::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  WriteGame();
  const Files before = UserFiles();
  ProgramRun run;
  {
    const FileSizeLimit full(65536); // less than the executable
    run = Run("HOL .\\filelist.txt");
  }
  EXPECT_EQ(run.boxes, kExtractFailed);
  // The executable as it was, and no half-written copy of it left beside it.
  EXPECT_EQ(UserFiles(), before);
}

TEST_F(FaultE2E, ReadOnlyExecutableIsReportedAndLeftAlone) {
  WriteGame();
  const ReadOnlyFile locked(Exe());
  if (!locked.Missing().empty()) GTEST_SKIP() << locked.Missing();
  const Files before = UserFiles();
  const ProgramRun run = Run("HOL .\\filelist.txt");
  EXPECT_EQ(run.boxes, kExtractFailed);
  EXPECT_EQ(UserFiles(), before);
  EXPECT_EQ(fs::status(Exe()).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FaultE2E, ExecutableThatVanishesBeforeItIsLoadedIsNotMadeAgain) {
  const std::string missing = AccessWatch::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  WriteGame();
  const Bytes exe = dir.Read("CD\\SLPS_015.13");
  const fs::path away = dir.path() / "away.bin";
  ProgramRun run;
  {
    // GetSize opens it first; at the second open, LoadFile's, it is gone.
    AccessWatch watch(Exe(), AccessWatch::Event::Open, 2, [&] {
      fs::rename(Exe(), away);
      return false;
    });
    run = Run("HOL .\\filelist.txt");
    EXPECT_TRUE(watch.Acted());
  }
  EXPECT_EQ(run.boxes, kExtractFailed);
  EXPECT_FALSE(fs::exists(Exe()));
  EXPECT_EQ(dir.Read("away.bin"), exe);
  Files after = UserFiles();
  EXPECT_EQ(after.size(), 3u); // the list, the data file and the executable where the test put it
  EXPECT_TRUE(after.count("away.bin"));
}

// A list longer than any read buffer: HOL, SADR, FILE lines, comments, and (when `exe`) the EXE
// line at its very end.
std::string LongList(bool exe) {
  std::string list = "HOL SLPS01513\r\nSADR 23\r\n";
  for (int i = 0; i < 10; ++i) list += "FILE .\\CD\\DATA.BIN\r\n";
  for (int i = 0; i < 400; ++i) list += "; " + std::string(150, 'c') + "\r\n";
  if (exe) list += "EXE .\\CD\\SLPS_015.13\r\n";
  return list;
}

TEST_F(FaultE2E, FileListThatShrinksWhileItIsReadEndsWhereItsBytesEnd) {
  const std::string missing = AccessWatch::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  WriteGame();
  dir.Write("filelist.txt", LongList(true));
  const Bytes exe = dir.Read("CD\\SLPS_015.13");
  ProgramRun run;
  {
    // After the first buffer full, the list loses its end, and its EXE line with it.
    AccessWatch watch(dir.path() / "filelist.txt", AccessWatch::Event::Read, 2, [&] {
      fs::resize_file(dir.path() / "filelist.txt", 20000);
      return true;
    });
    run = Run("HOL .\\filelist.txt");
    EXPECT_TRUE(watch.Acted());
  }
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(dir.Read("CD\\SLPS_015.13"), exe);
}

TEST_F(FaultE2E, FileListThatGrowsWhileItIsReadIsReadAsItWasOpened) {
  const std::string missing = AccessWatch::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  WriteGame();
  dir.Write("filelist.txt", LongList(false));
  const Bytes exe = dir.Read("CD\\SLPS_015.13");
  ProgramRun run;
  {
    // An EXE line arrives after the size was taken: it lies beyond the list the program reads.
    AccessWatch watch(dir.path() / "filelist.txt", AccessWatch::Event::Read, 1, [&] {
      std::ofstream(dir.path() / "filelist.txt", std::ios::binary | std::ios::app)
          << "EXE .\\CD\\SLPS_015.13\r\n";
      return true;
    });
    run = Run("HOL .\\filelist.txt");
    EXPECT_TRUE(watch.Acted());
  }
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(dir.Read("CD\\SLPS_015.13"), exe);
}

TEST_F(FaultE2E, DiscTreeThatLosesAFolderDuringTheWalkClosesItEmpty) {
  const std::string missing = AccessWatch::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  dir.Write("prog\\disc\\A\\A.BIN", "a");
  dir.Write("prog\\disc\\B\\B.BIN", "b");
  dir.Write("prog\\disc\\SYSTEM.CNF", "cnf");
  // The walk takes the folders in the order of the listing, A before B: while it lists A, B,
  // already listed in the root, goes away.
  const std::vector<std::string> folders = {"A", "B"};
  ProgramRun run;
  {
    AccessWatch watch(dir.path() / "prog" / "disc" / folders[0], AccessWatch::Event::Open, 1, [&] {
      fs::remove_all(dir.path() / "prog" / "disc" / folders[1]);
      return true;
    });
    run = Run("BUILD");
    EXPECT_TRUE(watch.Acted());
  }
  EXPECT_TRUE(run.boxes.empty());
  const Bytes bytes = dir.Read("disc.ctl");
  const std::string control(bytes.begin(), bytes.end());
  const std::string root = dir.AppPath() + "\\prog\\disc";
  const std::string first = "\t\t\tDirectory " + folders[0] + "\r\n\t\t\t\tFile " + folders[0] +
                            ".BIN\r\n\t\t\t\t\tSource " + root + "\\" + folders[0] + "\\" + folders[0] +
                            ".BIN\r\n\t\t\t\tEndFile\r\n\t\t\tEndDirectory\r\n\r\n";
  const std::string lost = "\t\t\tDirectory " + folders[1] + "\r\n\t\t\tEndDirectory\r\n\r\n";
  const std::string file = "\t\t\tFile SYSTEM.CNF\r\n\t\t\t\tSource " + root + "\\SYSTEM.CNF\r\n\t\t\tEndFile\r\n";
  EXPECT_NE(control.find(first + lost + file), std::string::npos) << control;
  EXPECT_EQ(control.compare(control.size() - 11, 11, "EndVolume\r\n"), 0);
  const Bytes kept = dir.Read("prog\\disc\\" + folders[0] + "\\" + folders[0] + ".BIN");
  EXPECT_EQ(kept, Bytes{'a'});
}

TEST_F(FaultE2E, DiscBatThatCannotBeWrittenIsReportedAndNothingStarts) {
  dir.Write("prog\\disc\\SYSTEM.CNF", "cnf");
  dir.Write("prog\\disc.bat\\KEEP.TXT", "the user's"); // a folder where the script should go
  const ProgramRun run = Run("BUILD");
  EXPECT_EQ(run.boxes, (std::vector<Box>{{"Vellisk", "BuildCD() Fail!"}}));
  EXPECT_TRUE(fs::is_directory(dir.path() / "prog" / "disc.bat"));
  EXPECT_EQ(dir.Read("prog\\disc.bat\\KEEP.TXT"), (Bytes{'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's'}));
  EXPECT_TRUE(dir.Exists("disc.ctl")); // written before the script, which is what failed
}

TEST_F(FaultE2E, DiscBatCutShortByAFullDiskIsReportedAndNotStarted) {
  const std::string missing = FileSizeLimit::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  dir.Write("prog\\disc\\SYSTEM.CNF", "cnf");
  ProgramRun run;
  {
    const FileSizeLimit full(100); // less than the script's six lines
    run = Run("BUILD");
  }
  EXPECT_EQ(run.boxes, (std::vector<Box>{{"Vellisk", "BuildCD() Fail!"}}));
  EXPECT_FALSE(dir.Exists("prog\\disc.bat"));
}

TEST_F(FaultE2E, FileListOfBinaryBytesChangesNothing) {
  WriteGame();
  dir.Write("binary.lst", Pattern(65536, 7));
  const Files before = UserFiles();
  const ProgramRun run = Run("HOL .\\binary.lst");
  // No line of it is a keyword line, and such lines are skipped without a word.
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(UserFiles(), before);
}

} // namespace
} // namespace vellisk::testing
