// The programs of a build copied beside a rip: found beside ripcd or in its utility folder, each
// where the build script looks for it, what the rip's folder holds already kept, what is missing
// named, a program that differs from its source replaced only when asked, and nothing of a copy
// that a full disk broke off left behind.
#include "tools/ripcd/build_kit.h"

#include "tests/harness/small_disk.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace vellisk::ripcd {
namespace {

namespace fs = std::filesystem;
using testing::Pattern;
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

// A copy cut short by an earlier run (or another build) is not the program beside ripcd: it is
// named, stays until --replace, and is then replaced by the whole program.
TEST(BuildKit, AProgramThatDiffersFromItsSourceIsNamedAndReplacedWithReplace) {
  TempFolder dir;
  for (const char* name : {"vellisk", "buildcd", "stripiso", "sectrim", "patchcd", "disc.cti"})
    dir.Write(std::string("bin\\") + name, std::string("whole ") + name);
  dir.Write("rip\\vellisk", "whole vel");             // cut short
  dir.Write("rip\\utility\\buildcd", "whole buildcd"); // the same: kept
  dir.Write("rip\\utility\\stripiso", "");            // left empty
  const std::string bin = (dir.path() / "bin").string(), rip = (dir.path() / "rip").string();

  const PlacedKit asked = PlaceBuildKit(bin, "", rip);
  EXPECT_EQ(Read(dir.path() / "rip" / "vellisk"), "whole vel");
  EXPECT_EQ(Read(dir.path() / "rip" / "utility" / "stripiso"), "");
  ASSERT_EQ(asked.problems.size(), 2u);
  EXPECT_EQ(asked.problems[0], (dir.path() / "rip" / "vellisk").string() + " differs from " +
                                   (dir.path() / "bin" / "vellisk").string() +
                                   " (a copy cut short, or another build): --replace replaces it");
  EXPECT_EQ(asked.kept,
            std::vector<std::string>{(dir.path() / "rip" / "utility" / "buildcd").string()});

  const PlacedKit replaced = PlaceBuildKit(bin, "", rip, true);
  EXPECT_TRUE(replaced.problems.empty());
  EXPECT_EQ(replaced.replaced.size(), 2u);
  for (const char* name : {"vellisk", "utility/buildcd", "utility/stripiso", "utility/sectrim",
                           "utility/patchcd"})
    EXPECT_EQ(Read(dir.path() / "rip" / name), "whole " + fs::path(name).filename().string());
}

// What a full disk leaves: the pieces that fitted, whole, and nothing of the one that did not.
TEST(BuildKit, ACopyThatTheDiskCannotHoldLeavesNothingOfItself) {
  TempFolder dir;
  dir.Write("bin\\vellisk", Pattern(400 * 1024, 1));
  for (const char* name : {"buildcd", "stripiso", "sectrim", "patchcd", "disc.cti"})
    dir.Write(std::string("bin\\") + name, Pattern(3000, 2));
  const std::string bin = (dir.path() / "bin").string();
  fs::create_directories(dir.path() / "small");
  const auto outcome = testing::OnSmallDisk(dir.path() / "small", 200, [&] {
    const PlacedKit kit = PlaceBuildKit(bin, "", "rip");
    std::string said;
    for (const std::string& problem : kit.problems) said += problem + "\n";
    std::error_code failed;
    for (auto it = fs::recursive_directory_iterator("rip", failed);
         !failed && it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file())
        said += it->path().generic_string() + " " + std::to_string(it->file_size()) + "\n";
    return said;
  });
  if (!outcome) GTEST_SKIP() << "this system lets no test make a disk of its own";
  EXPECT_NE(outcome->find("cannot copy " + bin + "/vellisk to rip/vellisk: "), std::string::npos)
      << *outcome;
  EXPECT_EQ(outcome->find("\nrip/vellisk "), std::string::npos) << *outcome;
  EXPECT_EQ(outcome->find(".ripcd-part"), std::string::npos) << *outcome;
  for (const char* name : {"rip/utility/buildcd 3000", "rip/utility/stripiso 3000",
                           "rip/utility/sectrim 3000", "rip/utility/patchcd 3000",
                           "rip/disc.cti 3000"})
    EXPECT_NE(outcome->find(name), std::string::npos) << *outcome;
}

} // namespace
} // namespace vellisk::ripcd
