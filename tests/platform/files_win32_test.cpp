#include "platform/files.h"
#include "platform/folders.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

namespace vellisk {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A device itself (the console, NUL in its device form) is no data file: it would be read
// without end or as empty.
TEST(FilesWin32, DevicesAreRefused) {
  for (const char* device : {"\\\\.\\NUL", "CON", "CONIN$"}) {
    SCOPED_TRACE(device);
    std::FILE* file = platform::OpenStream(device, "rb");
    EXPECT_EQ(file, nullptr);
    if (file) std::fclose(file);
  }
}

// A name that Windows keeps for a device, standing in a folder (what ripcd writes from a disc:
// AUX.DAT, COM1.TXT, a folder PRN with NUL.BIN), is a file: written, read, listed, stamped and
// removed as any other, by a full path and by one relative to the current directory.
TEST(FilesWin32, DeviceNamesInAFolderAreFiles) {
  TempFolder dir;
  const std::string prn = dir.AppPath() + "\\PRN";
  ASSERT_TRUE(CreateDirectoryA(("\\\\?\\" + prn).c_str(), nullptr));
  char before[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryA(dir.AppPath().c_str()));
  for (const std::string& path :
       {dir.AppPath() + "\\AUX.DAT", prn + "\\COM1.TXT", std::string(".\\PRN\\nul.bin"),
        std::string("lpt1")}) {
    SCOPED_TRACE(path);
    std::FILE* out = platform::OpenStream(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("data", out);
    std::fclose(out);
    EXPECT_TRUE(platform::SomethingAt(path));
    EXPECT_TRUE(platform::WrittenStamp(path));
    std::FILE* in = platform::OpenStream(path, "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(platform::StreamSize(in), 4);
    char read[8] = {};
    EXPECT_EQ(std::fread(read, 1, sizeof(read), in), 4u);
    std::fclose(in);
    EXPECT_EQ(std::string(read), "data");
  }
  const auto listed = platform::ListFolder(".\\PRN\\*");
  ASSERT_TRUE(listed);
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : *listed)
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"COM1.TXT", "nul.bin"}));
  EXPECT_TRUE(platform::FolderIdentity(prn));
  // What the folder's removal would take for devices goes first.
  for (const std::string& path : {prn + "\\COM1.TXT", std::string("PRN\\nul.bin"),
                                  dir.AppPath() + "\\AUX.DAT", std::string("lpt1")}) {
    EXPECT_TRUE(platform::RemoveFileAt(path)) << path;
    EXPECT_FALSE(platform::SomethingAt(path)) << path;
  }
  RemoveDirectoryA(("\\\\?\\" + prn).c_str());
  SetCurrentDirectoryA(before);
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
