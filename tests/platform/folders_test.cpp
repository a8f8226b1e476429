#include "platform/folders.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

TEST(Folders, FolderChainsAndTheCurrentDirectory) {
  TempFolder dir;
  const std::string current = platform::CurrentDirectory();
  EXPECT_EQ(current, dir.AppPath());
  platform::CreateFolderChain(current + "\\a\\b\\c");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
  platform::CreateFolderChain(current + "\\a\\b"); // exists: left alone
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
}

} // namespace
} // namespace vellisk
