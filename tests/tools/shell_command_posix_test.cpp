// The rebuild command as a posix shell reads it: the folder and every word quoted only where the
// shell would change them, the program named by ./, backslash paths as slash paths.
#include "tools/system/tool_system.h"

#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vellisk::toolsystem {
namespace {

TEST(ShellCommand, PosixShellsGetWordsTheyGiveBack) {
  const struct {
    const char* folder;
    std::vector<std::string> words;
    const char* command;
  } cases[] = {
      {"work",
       {"HOL", ".\\filelist.txt", "BUILD"},
       "cd work && ./vellisk HOL ./filelist.txt BUILD"},
      {"", {"AREA", "EU"}, "./vellisk AREA EU"},
      {"my rips\\game", {}, "cd 'my rips/game' && ./vellisk"},
      {"it's", {"a b", ""}, "cd 'it'\\''s' && ./vellisk 'a b' ''"},
      {"$HOME", {"*", "a;b"}, "cd '$HOME' && ./vellisk '*' 'a;b'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(ShellCommandIn(c.folder, "vellisk", c.words), c.command);
  }
}

// Run by bash, the command reaches the program in its folder with the words as they were.
TEST(ShellCommand, BashRunsItAsPrinted) {
  namespace fs = std::filesystem;
  testing::TempFolder dir; // the current directory while it lives
  const fs::path folder = dir.path() / "it's a $folder";
  fs::create_directories(folder);
  std::ofstream(folder / "vellisk") << "#!/bin/sh\nprintf '%s|' \"$@\" > words.txt\n";
  fs::permissions(folder / "vellisk", fs::perms::owner_all);
  std::ofstream(dir.path() / "run.sh")
      << ShellCommandIn("it's a $folder", "vellisk", {"HOL", ".\\file list.txt", "a'b", "", "*"})
      << "\n";
  ASSERT_EQ(std::system("bash run.sh"), 0);
  std::ifstream words(folder / "words.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(words), {}), "HOL|./file list.txt|a'b||*|");
}

} // namespace
} // namespace vellisk::toolsystem
