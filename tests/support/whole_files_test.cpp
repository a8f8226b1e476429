#include "support/whole_files.h"

#include "tests/harness/recording_ui.h"
#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vellisk {
namespace {

using testing::Box;
using testing::Pattern;
using testing::Recorded;
using testing::TempFolder;
namespace fs = std::filesystem;

class WholeFiles : public ::testing::Test {
protected:
  void SetUp() override { Recorded().Clear(); }
  TempFolder dir;
};

TEST_F(WholeFiles, LoadFileReturnsEveryByteOrNothing) {
  const auto bytes = Pattern(5000, 3);
  dir.Write("in\\data.bin", bytes);
  auto loaded = LoadFile("%s\\%s", dir.AppPath().c_str(), "in\\data.bin");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, bytes);
  EXPECT_FALSE(LoadFile("%s", "missing.bin"));
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(WholeFiles, GetSizeOfAMissingFileShowsItsMessageAndIsOne) {
  dir.Write("seven.bin", Pattern(7));
  EXPECT_EQ(GetSize("seven.bin"), 7);
  EXPECT_TRUE(Recorded().boxes.empty());
  EXPECT_EQ(GetSize("missing.bin"), 1);
  ASSERT_EQ(Recorded().boxes.size(), 1u);
  EXPECT_EQ(Recorded().boxes[0], (Box{"Vellisk", "GetSize() Fail!"}));
}

TEST_F(WholeFiles, WriteTextAtAppendsFromMinusOne) {
  std::FILE* file = std::fopen("text.txt", "wb");
  ASSERT_TRUE(file);
  WriteTextAt(file, 0, "%s", "one");
  WriteTextAt(file, -1, "%s-%d", "two", 2);
  WriteTextAt(file, -1, "%s", "");
  WriteTextAt(file, -1, "%s", "three");
  std::fclose(file);
  const auto text = dir.Read("text.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()), "onetwo-2three");
  WriteTextAt(nullptr, -1, "%s", "nowhere"); // no file: nothing happens
}

TEST_F(WholeFiles, MakeFoldersPutsRelativePathsUnderTheCurrentDirectory) {
  struct Case {
    const char* request;
    const char* created;
  } cases[] = {
      {"out", "out"},
      {"out2\\sub", "out2/sub"},
      {"deep\\a\\b\\file.bin", "deep/a/b"},
      {"dotted\\name.d", "dotted"}, // the last folder name with a dot counts as a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    MakeFolders("%s", c.request);
    EXPECT_TRUE(fs::is_directory(dir.path() / c.created));
  }
  EXPECT_FALSE(fs::exists(dir.path() / "dotted/name.d"));
  MakeFolders("%s", "data.bin"); // the folder asked for is the current one
  EXPECT_FALSE(fs::exists(dir.path() / "data.bin"));
  MakeFolders("%s\\abs\\olute", dir.AppPath().c_str());
  EXPECT_TRUE(fs::is_directory(dir.path() / "abs/olute"));
}

TEST_F(WholeFiles, ExtractWritesTheWholeBufferAndCreatesFolders) {
  const auto bytes = Pattern(70000, 9);
  EXPECT_EQ(Extract(bytes.data(), int32_t(bytes.size()), "%s", "out\\sub\\file.bin"), 0);
  EXPECT_EQ(dir.Read("out/sub/file.bin"), bytes);
  EXPECT_TRUE(Recorded().boxes.empty());
  // No temporary file is left beside the target.
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(dir.path() / "out/sub")) (void)e, ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST_F(WholeFiles, ExtractOfSizeZeroEmptiesTheFile) {
  dir.Write("full.bin", Pattern(100));
  const unsigned char none[1] = {0};
  EXPECT_EQ(Extract(none, 0, "%s", "full.bin"), 0);
  EXPECT_EQ(fs::file_size(dir.path() / "full.bin"), 0u);
}

TEST_F(WholeFiles, ExtractFailuresShowTheMessageAndTouchNothing) {
  dir.Write("keep.bin", Pattern(10, 1));
  EXPECT_EQ(Extract(nullptr, 10, "%s", "keep.bin"), 1);
  EXPECT_EQ(dir.Read("keep.bin"), Pattern(10, 1));
  // A dotted folder name is taken for a file, so out\pack.2 is not created and the open fails.
  const auto bytes = Pattern(16);
  EXPECT_EQ(Extract(bytes.data(), 16, "%s", "out\\pack.2\\data.bin"), 1);
  EXPECT_TRUE(fs::is_directory(dir.path() / "out"));
  EXPECT_FALSE(fs::exists(dir.path() / "out/pack.2"));
  const Box fail{"Vellisk", "Extract() Fail!"};
  EXPECT_EQ(Recorded().boxes, (std::vector<Box>{fail, fail}));
}

TEST_F(WholeFiles, ExtractIntoAFolderThatIsAFileFailsAndKeepsIt) {
  // The target's folder cannot be made because a file stands there; the old file stays.
  dir.Write("blocker", Pattern(5, 2));
  const auto bytes = Pattern(8);
  EXPECT_EQ(Extract(bytes.data(), 8, "%s", "blocker\\x.bin"), 1);
  EXPECT_EQ(dir.Read("blocker"), Pattern(5, 2));
  ASSERT_EQ(Recorded().boxes.size(), 1u);
  EXPECT_EQ(Recorded().boxes[0].text, "Extract() Fail!");
}

// Only the temporary copy may stand beside the target while it is written, and none after.
size_t EntriesIn(const fs::path& folder) {
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(folder)) (void)e, ++entries;
  return entries;
}

TEST_F(WholeFiles, ExtractThroughASymbolicLinkPatchesTheFileItNames) {
  dir.Write("game\\REAL.EXE", Pattern(300, 1));
  std::error_code failed;
  fs::create_symlink("game/REAL.EXE", dir.path() / "LINK.EXE", failed);
  if (failed) GTEST_SKIP() << "no symbolic link can be made here: " << failed.message();
  const auto bytes = Pattern(400, 2);
  EXPECT_EQ(Extract(bytes.data(), int32_t(bytes.size()), "%s", "LINK.EXE"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "LINK.EXE"));
  EXPECT_EQ(dir.Read("game\\REAL.EXE"), bytes);
  EXPECT_EQ(EntriesIn(dir.path() / "game"), 1u);
  EXPECT_EQ(EntriesIn(dir.path()), 2u);
  EXPECT_TRUE(Recorded().boxes.empty());
}

// A file with two names is one file: a new file under one name would leave the other with the
// old bytes. It is written in place, larger or smaller, and keeps its mode.
TEST_F(WholeFiles, ExtractKeepsAFileWithSeveralLinksOneFile) {
  dir.Write("A.EXE", Pattern(5000, 1));
  std::error_code failed;
  fs::create_hard_link(dir.path() / "A.EXE", dir.path() / "B.EXE", failed);
  if (failed) GTEST_SKIP() << "no hard link can be made here: " << failed.message();
  const fs::perms mode = fs::status(dir.path() / "A.EXE").permissions();
  for (size_t size : {9000u, 100u, 0u}) {
    SCOPED_TRACE(size);
    const auto bytes = Pattern(size, unsigned(size));
    const unsigned char none = 0;
    EXPECT_EQ(Extract(size ? bytes.data() : &none, int32_t(size), "%s", "A.EXE"), 0);
    EXPECT_EQ(dir.Read("B.EXE"), bytes);
    EXPECT_EQ(dir.Read("A.EXE"), bytes);
    // (msvcrt counts every file one link, so the two names are compared as files instead)
    EXPECT_TRUE(fs::equivalent(dir.path() / "A.EXE", dir.path() / "B.EXE"));
    EXPECT_EQ(fs::status(dir.path() / "B.EXE").permissions(), mode);
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
  }
  EXPECT_TRUE(Recorded().boxes.empty());
}

TEST_F(WholeFiles, ExtractKeepsTheModeOfTheFileItReplaces) {
  dir.Write("GAME.EXE", Pattern(10, 1));
  const fs::perms mode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(dir.path() / "GAME.EXE", mode);
  const fs::perms before = fs::status(dir.path() / "GAME.EXE").permissions();
  const auto bytes = Pattern(20, 2);
  EXPECT_EQ(Extract(bytes.data(), 20, "%s", "GAME.EXE"), 0);
  EXPECT_EQ(dir.Read("GAME.EXE"), bytes);
  EXPECT_EQ(fs::status(dir.path() / "GAME.EXE").permissions(), before);
}

// Sizes are signed 32-bit: a file of 2 GiB or more is no file these routines can hold, where a
// size taken modulo 2^32 would load a part and write that part back as the whole (a sparse file
// makes the fixture cheap).
TEST_F(WholeFiles, FilesOf2GiBOrMoreAreNotLoadedAndHaveNoSize) {
  for (uintmax_t size : {uintmax_t(1) << 31, (uintmax_t(1) << 32) + 100}) {
    SCOPED_TRACE(size);
    Recorded().Clear();
    dir.Write("BIG.EXE", "");
    std::error_code failed;
    fs::resize_file(dir.path() / "BIG.EXE", size, failed);
    if (failed) GTEST_SKIP() << "no file of that size can be made here: " << failed.message();
    EXPECT_FALSE(LoadFile("%s", "BIG.EXE"));
    EXPECT_EQ(GetSize("BIG.EXE"), 1);
    EXPECT_EQ(Recorded().boxes, (std::vector<Box>{{"Vellisk", "GetSize() Fail!"}}));
    EXPECT_EQ(fs::file_size(dir.path() / "BIG.EXE"), size);
    fs::remove(dir.path() / "BIG.EXE");
  }
}

} // namespace
} // namespace vellisk
