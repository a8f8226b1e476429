// The running program's own file where the system keeps no record of it: /proc hidden under a
// disk of the test's own, as in a chroot or a container, the file is found from the name it was
// started by, as the shell found it.
#include "tests/harness/small_disk.h"
#include "tests/harness/temp_folder.h"
#include "tools/system/tool_system.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace vellisk::testing {
namespace {

namespace fs = std::filesystem;

TEST(OwnProgramPath, WithoutProcIsFoundFromTheNameItWasStartedBy) {
  TempFolder dir;
  const fs::path program = dir.WriteProgram("bin/ripcd");
  dir.Write("other/ripcd", "not a program: it may not be executed");
  fs::create_directories(dir.path() / "links");
  fs::create_symlink(program, dir.path() / "links" / "ripcd");
  const fs::path real = fs::canonical(program);
  const std::string folder = dir.path().string();

  struct Case {
    const char* invokedAs;
    const char* path; // PATH meanwhile
    std::string found;
  };
  const Case kCases[] = {
      {"bin/ripcd", "/nowhere", real.string()},                     // from the current directory
      {"./links/ripcd", "/nowhere", real.string()},                 // a link, resolved
      {"ripcd", "/nowhere:other:links", real.string()},             // along PATH, past a data file
      {"ripcd", "/nowhere", ""},                                    // nowhere
      {"missing/ripcd", "bin", ""},                                 // a slash: PATH is not searched
  };
  const auto outcome = OnSmallDisk("/proc", 64, [&] {
    std::string said;
    if (::chdir(folder.c_str()) != 0) return std::string("cannot enter ") + folder;
    said += fs::exists("/proc/self/exe") ? "/proc is there\n" : "";
    for (const Case& c : kCases) {
      ::setenv("PATH", c.path, 1);
      const std::string found = toolsystem::OwnProgramPath(c.invokedAs);
      if (found != c.found)
        said += std::string(c.invokedAs) + " with PATH " + c.path + ": \"" + found + "\"\n";
    }
    return said;
  });
  if (!outcome) GTEST_SKIP() << "this system lets no test hide /proc";
  EXPECT_EQ(*outcome, "");
  // With /proc, the system's record decides whatever the name.
  EXPECT_EQ(toolsystem::OwnProgramPath("no such name"), fs::read_symlink("/proc/self/exe").string());
}

} // namespace
} // namespace vellisk::testing
