#include "platform/files.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace vellisk {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A device name opens through the run-time (NUL reads as empty, CON would wait for the console);
// only a file on a disk is a data file.
TEST(FilesWin32, DeviceNamesAreRefused) {
  for (const char* device : {"NUL", "CON", "nul.txt"}) {
    SCOPED_TRACE(device);
    std::FILE* file = platform::OpenStream(device, "rb");
    EXPECT_EQ(file, nullptr);
    if (file) std::fclose(file);
  }
}

// The file that replaces another keeps its attributes, as ReplaceFileA keeps them.
TEST(FilesWin32, AReplacedFileKeepsItsAttributes) {
  TempFolder dir;
  dir.Write("GAME.EXE", "old");
  dir.Write("GAME.EXE.new", "new");
  const std::string target = dir.AppPath() + "\\GAME.EXE";
  const DWORD wanted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesA(target.c_str(), wanted));
  if ((GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN) == 0)
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  ASSERT_TRUE(platform::ReplaceFileWith(target + ".new", target));
  EXPECT_EQ(dir.Read("GAME.EXE"), (std::vector<unsigned char>{'n', 'e', 'w'}));
  EXPECT_NE(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_FALSE(dir.Exists("GAME.EXE.new"));
}

} // namespace
} // namespace vellisk
