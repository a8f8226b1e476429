// The real program under faults of the machine and the file system. In each the program reports
// what failed, ends with exit code 0, and leaves every file of the user whole: as it was, or
// written completely. Faults that cannot be made in a build are skipped with the reason.
#include "tests/e2e/batch_run.h"
#include "tests/e2e/fault_tools.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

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
const char* const kList =
    "HOL SLPS01513\r\nSADR 23\r\nFILE .\\CD\\DATA.BIN\r\nEXE .\\CD\\SLPS_015.13\r\n";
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
    // The disc tools BUILD and XA look for; none of the tests here needs them to work.
    for (const char* tool : {"buildcd", "stripiso", "sectrim"})
      dir.WriteProgram(std::string("utility\\") + tool);
  }

  // Every fault here is said in a box of the product's caption, and a run that showed one ends
  // with status 1; the start time's box has none.
  ProgramRun Run(const std::string& arguments) {
    ProgramRun run = RunProgram(program_, arguments, dir.path());
    EXPECT_TRUE(run.finished);
    std::vector<Box> boxes; // start-up's device registration has its own box on some systems
    for (const Box& box : run.boxes)
      if (box.caption != "InitializeDevices()") boxes.push_back(box);
    run.boxes = boxes;
    const bool failed = std::any_of(boxes.begin(), boxes.end(),
                                    [](const Box& box) { return box.caption == "Vellisk"; });
    EXPECT_EQ(run.exitCode, failed ? 1 : 0);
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
      if (!entry.is_regular_file() || relative.rfind("prog/", 0) == 0 ||
          relative.rfind("utility/", 0) == 0 || relative == "disc.ctl" ||
          relative.rfind("vellisk.std", 0) == 0 || relative.rfind("boxwatch", 0) == 0)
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
  EXPECT_EQ(run.boxes, std::vector<Box>{});
  const Bytes bytes = dir.Read("disc.ctl");
  const std::string control(bytes.begin(), bytes.end());
  const std::string root = dir.AppPath() + "\\prog\\disc";
  const std::string first = "\t\t\tDirectory " + folders[0] + "\r\n\t\t\t\tFile " + folders[0] +
                            ".BIN\r\n\t\t\t\t\tSource " + root + "\\" + folders[0] + "\\" +
                            folders[0] + ".BIN\r\n\t\t\t\tEndFile\r\n\t\t\tEndDirectory\r\n\r\n";
  const std::string lost = "\t\t\tDirectory " + folders[1] + "\r\n\t\t\tEndDirectory\r\n\r\n";
  const std::string file =
      "\t\t\tFile SYSTEM.CNF\r\n\t\t\t\tSource " + root + "\\SYSTEM.CNF\r\n\t\t\tEndFile\r\n";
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
  EXPECT_EQ(dir.Read("prog\\disc.bat\\KEEP.TXT"),
            (Bytes{'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's'}));
  EXPECT_TRUE(dir.Exists("disc.ctl")); // written before the script, which is what failed
}

// disc.ctl, written first, is cut short: buildcd would build a disc of the lines it kept. (The
// script, shorter than any disc.ctl, is cut on a small disk of its own in
// BuildDriver.ScriptCutShortByAFullDiskIsRemovedAndNotStarted.)
TEST_F(FaultE2E, DiscCtlCutShortByAFullDiskIsReportedAndNothingStarts) {
  const std::string missing = FileSizeLimit::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  dir.Write("prog\\disc\\SYSTEM.CNF", "cnf");
  ProgramRun run;
  {
    const FileSizeLimit full(300); // less than disc.ctl's head, more than the box's line
    run = Run("BUILD");
  }
  // The path as the system writes it.
  const std::string control =
      program_.extension() == ".exe" ? ".\\disc.ctl" : "./disc.ctl";
  EXPECT_EQ(run.boxes,
            (std::vector<Box>{{"Vellisk", control + " could not be written whole (is the disk "
                                                    "full?): it is removed and the disc is not "
                                                    "built"}}));
  EXPECT_FALSE(dir.Exists("disc.ctl"));
  EXPECT_FALSE(dir.Exists("prog\\disc.bat"));
}

TEST_F(FaultE2E, FileListOfBinaryBytesChangesNothing) {
  WriteGame();
  dir.Write("binary.lst", Pattern(65536, 7));
  const Files before = UserFiles();
  const ProgramRun run = Run("HOL .\\binary.lst");
  // No line of it is a keyword line, and such lines are skipped without a word; what follows the
  // last carriage return was never a line, and the user hears of it.
  ASSERT_EQ(run.boxes.size(), 1u);
  EXPECT_NE(run.boxes[0].text.find(" of .\\binary.lst were not read: "), std::string::npos);
  EXPECT_EQ(UserFiles(), before);
}

// The executable named through a symbolic link, with a second hard link and a mode of its own:
// the file is patched where it lies, the link stays a link, the two names stay one file.
TEST_F(FaultE2E, PatchingThroughLinksKeepsTheLinksTheModeAndOneFile) {
  WriteGame();
  fs::create_directories(dir.path() / "real");
  fs::rename(Exe(), dir.path() / "real" / "GAME.EXE");
  std::error_code failed;
  fs::create_symlink("../real/GAME.EXE", Exe(), failed);
  // Where no symbolic link can be made (Wine), the list names the file itself: the hard link and
  // the mode are still shown.
  const bool symbolic = !failed;
  if (!symbolic)
    dir.Write("filelist.txt",
              "HOL SLPS01513\r\nSADR 23\r\nFILE .\\CD\\DATA.BIN\r\nEXE .\\real\\GAME.EXE\r\n");
  fs::create_hard_link(dir.path() / "real" / "GAME.EXE", dir.path() / "real" / "OTHER.EXE", failed);
  if (failed) GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  const fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(dir.path() / "real" / "GAME.EXE", mode);
  const fs::perms before = fs::status(dir.path() / "real" / "GAME.EXE").permissions();

  const ProgramRun run = Run("HOL .\\filelist.txt");
  EXPECT_EQ(run.boxes, std::vector<Box>{});
  EXPECT_EQ(fs::is_symlink(Exe()), symbolic);
  const Bytes patched = dir.Read("real\\GAME.EXE");
  ASSERT_EQ(patched.size(), kExeSize);
  EXPECT_EQ(patched[kTableOffset], 0x10); // 10000 bytes: 0x2710
  EXPECT_EQ(patched[kTableOffset + 4], 23);
  EXPECT_EQ(dir.Read("real\\OTHER.EXE"), patched);
  EXPECT_TRUE(fs::equivalent(dir.path() / "real" / "GAME.EXE", dir.path() / "real" / "OTHER.EXE"));
  EXPECT_EQ(fs::status(dir.path() / "real" / "GAME.EXE").permissions(), before);
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(dir.path() / "real")) (void)e, ++entries;
  EXPECT_EQ(entries, 2u); // no temporary copy left beside them
}

TEST_F(FaultE2E, FullDiskLeavesAFileWithSeveralLinksWholeAndOne) {
  const std::string missing = FileSizeLimit::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  WriteGame();
  std::error_code failed;
  fs::create_hard_link(Exe(), dir.path() / "OTHER.EXE", failed);
  if (failed) GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  const Files before = UserFiles();
  ProgramRun run;
  {
    const FileSizeLimit full(65536); // less than the executable
    run = Run("HOL .\\filelist.txt");
  }
  EXPECT_EQ(run.boxes, kExtractFailed);
  EXPECT_EQ(UserFiles(), before);
  EXPECT_TRUE(fs::equivalent(Exe(), dir.path() / "OTHER.EXE"));
}

// A FIFO has no end and, without a writer, an open of it waits for ever: named as a FILE line or
// as the file list it is refused at once, as a file that cannot be opened.
TEST_F(FaultE2E, FifosAsFileLinesOrAsTheListAreRefusedWithoutWaiting) {
  WriteGame();
  const std::string missing = MakeFifo(dir.path() / "CD" / "PIPE.BIN");
  if (!missing.empty()) GTEST_SKIP() << missing;
  ASSERT_EQ(MakeFifo(dir.path() / "pipe.txt"), "");
  dir.Write("filelist.txt",
            "HOL SLPS01513\r\nSADR 23\r\nFILE .\\CD\\PIPE.BIN\r\nFILE .\\CD\\DATA.BIN\r\n"
            "EXE .\\CD\\SLPS_015.13\r\n");
  const ProgramRun run = Run("HOL .\\filelist.txt HOL .\\pipe.txt");
  EXPECT_EQ(
      run.boxes,
      (std::vector<Box>{{"Vellisk", "1 FILE lines name no file that can be read and got length 0; "
                                    "the first is on line 3: \".\\CD\\PIPE.BIN\""},
                        {"Vellisk", "UpdateEXE() Fail!"}}));
  const Bytes exe = dir.Read("CD\\SLPS_015.13");
  EXPECT_EQ(Bytes(exe.begin() + kTableOffset, exe.begin() + kTableOffset + 8), Bytes(8, 0));
  EXPECT_EQ(exe[kTableOffset + 8 + 4], 23); // DATA.BIN where the FIFO took no sector
  EXPECT_TRUE(fs::is_fifo(dir.path() / "CD" / "PIPE.BIN"));
}

// A user the system has no name for: the survey's user-name query fails, and the program folder
// is still known, so the build writes its script there and walks its tree, not the drive's root.
TEST_F(FaultE2E, AUserWithoutANameStillBuildsFromTheProgramFolder) {
  const std::string missing = NamelessUser::Missing();
  if (!missing.empty()) GTEST_SKIP() << missing;
  dir.Write("prog\\disc\\SYSTEM.CNF", "cnf");
  for (const fs::path& folder : {dir.path(), dir.path() / "prog"})
    fs::permissions(folder, fs::perms::all);
  ProgramRun run =
      RunProgram(NamelessUser::Launcher(),
                 NamelessUser::Arguments() + " " + program_.string() + " BUILD", dir.path());
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  std::vector<Box> boxes;
  for (const Box& box : run.boxes)
    if (box.caption != "InitializeDevices()") boxes.push_back(box);
  EXPECT_EQ(boxes, std::vector<Box>{});
  const Bytes script = dir.Read("prog\\disc.bat");
  EXPECT_EQ(std::string(script.begin(), script.end())
                .rfind(".\\utility\\buildcd -e1 -i -l -m -zjp disc.cti\r\n", 0),
            0u);
  const Bytes control = dir.Read("disc.ctl");
  const std::string source = "\tSource " + dir.AppPath() + "\\prog\\disc\\SYSTEM.CNF\r\n";
  EXPECT_NE(std::string(control.begin(), control.end()).find(source), std::string::npos);
}

} // namespace
} // namespace vellisk::testing
