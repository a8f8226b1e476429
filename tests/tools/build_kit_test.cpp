// The programs of a build copied beside a rip: found beside ripcd or in its utility folder, each
// where the build script looks for it, what the rip's folder holds already kept, and what is
// missing named.
#include "tools/ripcd/build_kit.h"

#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vellisk::ripcd {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BuildKit, CopiesEachPieceWhereTheScriptLooksAndKeepsWhatIsThere) {
  TempFolder dir;
  // A Windows folder's layout: the tools in utility\, the program and disc.cti beside ripcd.
  dir.Write("bin\\vellisk.exe", "the program");
  dir.Write("bin\\utility\\buildcd.exe", "buildcd");
  dir.Write("bin\\stripiso.exe", "stripiso"); // beside ripcd, as in a build tree
  dir.Write("bin\\utility\\patchcd.exe", "patchcd");
  dir.Write("bin\\disc.cti", "the shipped description");
  dir.Write("rip\\disc.cti", "the user's own description");

  const PlacedKit kit =
      PlaceBuildKit((dir.path() / "bin").string(), ".exe", (dir.path() / "rip").string());

  EXPECT_EQ(Read(dir.path() / "rip" / "vellisk.exe"), "the program");
  EXPECT_EQ(Read(dir.path() / "rip" / "utility" / "buildcd.exe"), "buildcd");
  EXPECT_EQ(Read(dir.path() / "rip" / "utility" / "stripiso.exe"), "stripiso");
  EXPECT_EQ(Read(dir.path() / "rip" / "utility" / "patchcd.exe"), "patchcd");
  EXPECT_EQ(Read(dir.path() / "rip" / "disc.cti"), "the user's own description");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "rip" / "vellisk.exe"));
  EXPECT_EQ(kit.kept, std::vector<std::string>{(dir.path() / "rip" / "disc.cti").string()});
  ASSERT_EQ(kit.problems.size(), 1u);
  EXPECT_EQ(kit.problems[0], "sectrim.exe is not in " + (dir.path() / "bin").string() +
                                 " nor in its utility folder");
  EXPECT_FALSE(fs::exists(dir.path() / "rip" / "utility" / "sectrim.exe"));
}

} // namespace
} // namespace vellisk::ripcd
