#include "platform/files.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vellisk {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// A FIFO with no writer would hold a reading open for ever (and one with no reader a writing
// open); a device would be read without end. Each is refused at once, as a folder is.
TEST(FilesPosix, FifosDevicesAndFoldersAreRefusedWithoutBlocking) {
  TempFolder dir;
  ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  fs::create_directories(dir.path() / "folder");
  struct Case {
    const char* path;
    const char* mode;
  };
  // Devices only for reading: a writing open creates what is missing, and /dev is not ours.
  const Case cases[] = {{"pipe", "rb"},      {"pipe", "r+b"},  {"pipe", "wb"},
                        {"folder", "rb"},    {"folder", "wb"}, {"/dev/zero", "rb"},
                        {"/dev/zero", "r+b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.mode);
    std::FILE* file = platform::OpenStream(c.path, c.mode);
    EXPECT_EQ(file, nullptr);
    if (file) std::fclose(file);
  }
  EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe"));

  // A regular file opens as before, and blocking: nothing of the check is left on the stream.
  dir.Write("data.bin", testing::Pattern(10));
  std::FILE* file = platform::OpenStream("data.bin", "rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(platform::StreamSize(file), 10);
  std::fclose(file);
}

TEST(FilesPosix, FinalTargetFollowsEveryLinkOfTheChain) {
  TempFolder dir;
  dir.Write("sub\\real.bin", "x");
  fs::create_symlink("sub/real.bin", dir.path() / "first");        // relative to its folder
  fs::create_symlink(dir.path() / "first", dir.path() / "second"); // absolute
  fs::create_symlink("sub/none.bin", dir.path() / "dangling");
  fs::create_symlink("loop", dir.path() / "loop");
  const std::string base = dir.AppPath() + "\\";
  EXPECT_EQ(platform::FinalTarget(base + "second"), base + "sub\\real.bin");
  EXPECT_EQ(platform::FinalTarget(base + "sub\\real.bin"), base + "sub\\real.bin");
  EXPECT_EQ(platform::FinalTarget(base + "dangling"), base + "sub\\none.bin");
  EXPECT_EQ(platform::FinalTarget(base + "loop"), base + "loop"); // ends, and names the loop
  EXPECT_EQ(platform::FinalTarget("missing.bin"), "missing.bin");
}

// A new file can stand in for an old one only when it can be given everything that made the old
// one: one link, no extended attributes, its owner and its mode.
TEST(FilesPosix, ANewFileTakesOverOwnerAndModeOrTheOldIsWrittenInPlace) {
  TempFolder dir;
  dir.Write("old.bin", "old");
  dir.Write("new.bin", "new");
  const auto open = [&](const char* name) { return platform::OpenStream(name, "r+b"); };

  std::FILE* old = open("old.bin");
  std::FILE* replacement = open("new.bin");
  ASSERT_TRUE(old && replacement);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(fchown(fileno(old), 54321, 54322), 0);
  }
  ASSERT_EQ(fchmod(fileno(old), 04751), 0);
  EXPECT_TRUE(platform::TakeOverIdentity(old, replacement));
  struct stat made {};
  ASSERT_EQ(fstat(fileno(replacement), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 04751u);
  if (root) {
    EXPECT_EQ(made.st_uid, 54321u);
    EXPECT_EQ(made.st_gid, 54322u);
  }

  fs::create_hard_link(dir.path() / "old.bin", dir.path() / "other name");
  EXPECT_FALSE(platform::TakeOverIdentity(old, replacement));
  fs::remove(dir.path() / "other name");
  EXPECT_TRUE(platform::TakeOverIdentity(old, replacement));
  if (fsetxattr(fileno(old), "user.note", "kept", 4, 0) == 0) {
    EXPECT_FALSE(platform::TakeOverIdentity(old, replacement));
  }
  std::fclose(old);
  std::fclose(replacement);
}

} // namespace
} // namespace vellisk
