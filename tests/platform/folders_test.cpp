#include "platform/folders.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vellisk {
namespace {

using testing::TempFolder;

TEST(Folders, ListingGivesNamesAndTheDirectoryFlag) {
  TempFolder dir;
  dir.Write("tree\\FILE.BIN", "1");
  dir.Write("tree\\SUB\\INNER.XA", "2");
  dir.Write("tree\\.hidden", "3");
  const auto entries = platform::ListFolder(dir.AppPath() + "\\tree\\*");
  ASSERT_TRUE(entries);
  auto flag = [&](const std::string& name) -> int {
    auto it = std::find_if(entries->begin(), entries->end(),
                           [&](const platform::FolderEntry& e) { return e.name == name; });
    return it == entries->end() ? -1 : int(it->isDirectory);
  };
  EXPECT_EQ(flag("FILE.BIN"), 0);
  EXPECT_EQ(flag("SUB"), 1);
  EXPECT_EQ(flag(".hidden"), 0);
  EXPECT_EQ(flag("INNER.XA"), -1);
  EXPECT_FALSE(platform::ListFolder(dir.AppPath() + "\\missing\\*"));
}

// Windows lists a folder on NTFS in the ordinal order of the upper-cased names; both builds give
// that order, so disc.ctl, the image and the table come out the same on every system. '_' lies
// between the upper- and the lower-case letters, so a plain ordinal order would differ.
TEST(Folders, ListingIsInTheOrdinalOrderOfTheUpperCasedNames) {
  TempFolder dir;
  const std::vector<std::string> expected = {"1.BIN", "a.bin", "A2", "B", "bA",
                                             "b_c",   "Z.X",   "_X", "~T"};
  for (auto it = expected.rbegin(); it != expected.rend(); ++it) dir.Write("tree\\" + *it, "x");
  const auto entries = platform::ListFolder(dir.AppPath() + "\\tree\\*");
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& entry : *entries)
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  EXPECT_EQ(names, expected);
}

TEST(Folders, FolderChainsAndTheCurrentDirectory) {
  TempFolder dir;
  const std::string current = platform::CurrentDirectory();
  EXPECT_EQ(current, dir.AppPath());
  platform::CreateFolderChain(current + "\\a\\b\\c");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
  platform::CreateFolderChain(current + "\\a\\b"); // exists: left alone
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
}

TEST(Folders, IdentityFollowsTheFolderNotItsName) {
  TempFolder dir;
  dir.Write("one\\F.BIN", "1");
  dir.Write("two\\F.BIN", "2");
  const std::string one = dir.AppPath() + "\\one";
  const auto identity = platform::FolderIdentity(one);
  ASSERT_TRUE(identity);
  EXPECT_EQ(platform::FolderIdentity(dir.AppPath() + "\\two\\..\\one"), identity);
  EXPECT_NE(platform::FolderIdentity(dir.AppPath() + "\\two"), identity);
  EXPECT_FALSE(platform::FolderIdentity(dir.AppPath() + "\\missing"));
  EXPECT_FALSE(platform::FolderIdentity(one + "\\F.BIN")); // a file is no folder
}

} // namespace
} // namespace vellisk
