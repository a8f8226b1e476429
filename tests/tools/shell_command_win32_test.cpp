// The rebuild command as cmd reads it: cd /d, the program by its name, double quotes where a word
// has a blank or one of cmd's signs.
#include "tools/system/tool_system.h"

#include <gtest/gtest.h>

namespace vellisk::toolsystem {
namespace {

TEST(ShellCommand, CmdGetsWordsItGivesBack) {
  const struct {
    const char* folder;
    std::vector<std::string> words;
    const char* command;
  } cases[] = {
      {"work",
       {"HOL", ".\\filelist.txt", "BUILD"},
       "cd /d work && vellisk.exe HOL .\\filelist.txt BUILD"},
      {"", {"AREA", "EU"}, "vellisk.exe AREA EU"},
      {"D:\\my rips", {}, "cd /d \"D:\\my rips\" && vellisk.exe"},
      {"R&D", {"a b", ""}, "cd /d \"R&D\" && vellisk.exe \"a b\" \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(ShellCommandIn(c.folder, "vellisk.exe", c.words), c.command);
  }
}

} // namespace
} // namespace vellisk::toolsystem
