/*
 * Checks how DirectoryOf, NameOf and ExtensionOf take a path apart. One table runs each path
 * through all three, and two further tests cover the pointer ExtensionOf returns and the
 * formatting DirectoryOf does before splitting. A last component without a dot counts as a folder,
 * so DirectoryOf then gives the whole path.
 */
#include "support/paths.h"

#include <gtest/gtest.h>

namespace vellisk {
namespace {

struct PathCase {
  const char* path;
  const char* directory;
  const char* name;
  const char* extension;
};

// Folders by the last component alone; names and extensions by backslashes and the last dot.
const PathCase kPaths[] = {
    {"C:\\game\\SLUS_007.47", "C:\\game", "SLUS_007", "47"},
    {"C:/game/PSX.EXE", "C:\\game", "C:/game/PSX", "EXE"},
    {"C:\\game\\disc", "C:\\game\\disc", "", "C:\\game\\disc"},
    {"C:\\game\\", "C:\\game\\", "", "C:\\game\\"},
    {"C:\\my.files\\data", "C:\\my.files\\data", "", "files\\data"},
    {"C:\\files\\pack.2", "C:\\files", "pack", "2"},
    {"C:\\game\\README", "C:\\game\\README", "", "C:\\game\\README"},
    {"C:\\pack.2\\README", "C:\\pack.2\\README", "", "2\\README"},
    {"dir/file.txt", "dir", "dir/file", "txt"},
    {"SLUS_007.47", ".", "SLUS_007", "47"},
    {".\\CD\\DATA.BIN", ".\\CD", "DATA", "BIN"},
    {"C:\\game\\.cfg", "C:\\game", "", "cfg"},
    {"", "", "", ""},
};

TEST(Paths, SplitsByTheLastComponentAndTheLastDot) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DirectoryOf("%s", c.path), c.directory);
    EXPECT_EQ(NameOf(c.path), c.name);
    EXPECT_STREQ(ExtensionOf(c.path), c.extension);
  }
}

TEST(Paths, ExtensionPointsIntoTheCallersString) {
  const char* path = "C:\\game\\SLUS_007.47";
  // The folder part and SLUS_007 take 8 characters each, so the dot is at index 16 and the
  // extension starts at 17. The result is valid only as long as the caller's string.
  EXPECT_EQ(ExtensionOf(path), path + 17);
  const char* bare = "C:\\game\\README";
  EXPECT_EQ(ExtensionOf(bare), bare);
}

TEST(Paths, DirectoryOfFormatsBeforeItSplits) {
  EXPECT_EQ(DirectoryOf("%s\\%s.%s", "C:\\PS", "NAME", "EXT"), "C:\\PS");
  EXPECT_EQ(DirectoryOf("%s\\%s", "C:\\PS", "disc"), "C:\\PS\\disc");
}

} // namespace
} // namespace vellisk
