// CBufferFile and the whole-file functions: loading, saving, existence, byte and UTF-8 text.
#include "buffer_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "gfile_testing.h"
#include "tests/harness/temp_folder.h"
#include "text_files.h"

namespace {

namespace fs = std::filesystem;
using namespace gfile_testing;
using vellisk::testing::Pattern;
using vellisk::testing::TempFolder;

// The test framework builds a new fixture for each test, so files made by one test are not seen by
// the next.
class WholeFileTest : public ::testing::Test {
protected:
  TempFolder folder;
  fs::path At(const std::string& name) const { return folder.path() / name; }
};

// Copies a raw buffer into a vector so that contents are compared by value; data must hold at
// least size bytes.
Bytes BytesOf(const void* data, int size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return Bytes(bytes, bytes + size);
}

// Units up to and including the first zero unit.
Units Terminated(const GChar* text) { return Units(text, text + Units(text).size() + 1); }

// An empty file and a missing one give the same answer, size 0 and a null buffer, so a caller
// cannot tell them apart by StoreFile alone.
TEST_F(WholeFileTest, StoreFileLoadsExactlyTheFile) {
  struct Case {
    const char* name;
    Bytes content; // missing when the name is "missing"
  };
  const Case cases[] = {{"ten.bin", Pattern(10)},
                        {"one.bin", {0x00}},
                        {"big.bin", Pattern(70001, 5)},
                        {"empty.bin", {}},
                        {"missing", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "missing") WriteBytes(At(c.name), c.content);
    // Starts as a non-null junk value, so the null expected for empty and missing files proves
    // that StoreFile itself cleared the pointer.
    unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
    const int size = StoreFile(Name(c.name).c_str(), buffer);
    // The caller owns the array and must release it with delete[], which this form of unique_ptr
    // does.
    const std::unique_ptr<unsigned char[]> owned(buffer);
    EXPECT_EQ(size, static_cast<int>(c.content.size()));
    if (c.content.empty()) {
      EXPECT_EQ(buffer, nullptr);
    } else {
      EXPECT_EQ(BytesOf(buffer, size), c.content);
    }
  }
  // A folder can be found by name but not loaded; it answers like a missing file.
  fs::create_directory(At("folder"));
  unsigned char* buffer = nullptr;
  EXPECT_EQ(StoreFile(Name("folder").c_str(), buffer), 0);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(WholeFileTest, BufferFileLoadsResetsAndCopies) {
  CBufferFile none;
  EXPECT_EQ(none.GetSize(), 0);
  EXPECT_EQ(none.GetBuffer(), nullptr);

  WriteBytes(At("ten.bin"), Pattern(10));
  WriteBytes(At("three.bin"), Pattern(3, 1));
  CBufferFile loaded(Name("ten.bin").c_str());
  ASSERT_EQ(loaded.GetSize(), 10);
  EXPECT_EQ(BytesOf(loaded.GetBuffer(), 10), Pattern(10));
  // Reset drops the buffer but not the size, so after it GetSize says nothing about whether data
  // is present; GetBuffer has to be asked.
  loaded.Reset();
  EXPECT_EQ(loaded.GetBuffer(), nullptr);
  EXPECT_EQ(loaded.GetSize(), 10); // the recorded size stays until the next load
  EXPECT_EQ(loaded.StoreFile(Name("three.bin").c_str()), 3);
  EXPECT_EQ(BytesOf(loaded.GetBuffer(), 3), Pattern(3, 1));
  // A failed load does not keep the earlier contents: the three bytes loaded before are gone and
  // the size is 0.
  EXPECT_EQ(loaded.StoreFile(Name("missing").c_str()), 0);
  EXPECT_EQ(loaded.GetBuffer(), nullptr);
  EXPECT_EQ(loaded.GetSize(), 0);

  // Assignment gives the target a buffer of its own; each object releases only its own.
  CBufferFile source(Name("ten.bin").c_str());
  CBufferFile target(Name("three.bin").c_str());
  target = source;
  EXPECT_EQ(target.GetSize(), 10);
  EXPECT_NE(target.GetBuffer(), source.GetBuffer());
  EXPECT_EQ(BytesOf(target.GetBuffer(), 10), Pattern(10));
  // Reloading the source would change or invalidate the target's bytes if the two shared one
  // buffer.
  source.StoreFile(Name("three.bin").c_str());
  EXPECT_EQ(BytesOf(target.GetBuffer(), 10), Pattern(10));
  // Self-assignment has to keep the data; releasing the old buffer before copying from the source
  // would destroy the very bytes to be copied.
  target = target;
  EXPECT_EQ(BytesOf(target.GetBuffer(), 10), Pattern(10));
  target = none;
  EXPECT_EQ(target.GetBuffer(), nullptr);
  EXPECT_EQ(target.GetSize(), 0);
}

// A negative size, or null data with a positive size, leaves the disk as it was: an old file keeps
// its bytes and a missing one is not created. Size 0 empties the file even when the data pointer
// is null, since nothing is read from it.
TEST_F(WholeFileTest, FlushFileWritesOrLeavesTheFileAlone) {
  struct Case {
    const char* what;
    // Whether a real pointer is passed; false passes null.
    bool data;
    int size;
    bool existing;
    Bytes after; // what the file holds afterwards
    bool exists;
  };
  const Bytes old = {'o', 'l', 'd'};
  const Case cases[] = {
      {"new", true, 5, false, Pattern(5), true},
      {"replaces", true, 5, true, Pattern(5), true},
      {"empty", true, 0, true, {}, true},
      {"negative size", true, -1, true, old, true},
      {"negative size, missing", true, -1, false, {}, false},
      {"null data", false, 5, true, old, true},
      {"null data, nothing to write", false, 0, true, {}, true},
  };
  const Bytes data = Pattern(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous case's result, so that only the existing flag decides whether a file is
    // there beforehand.
    fs::remove(At("out.bin"));
    if (c.existing) WriteBytes(At("out.bin"), old);
    FlushFile(Name("out.bin").c_str(), c.data ? const_cast<unsigned char*>(data.data()) : nullptr,
              c.size);
    EXPECT_EQ(fs::exists(At("out.bin")), c.exists);
    if (c.exists) {
      EXPECT_EQ(ReadBytes(At("out.bin")), c.after);
    }
  }
  // FlushFile does not create missing folders, and it returns no result to show that nothing was
  // written.
  FlushFile(Name("no such folder\\out.bin").c_str(), const_cast<unsigned char*>(data.data()), 5);
  EXPECT_FALSE(fs::exists(At("no such folder")));
}

TEST_F(WholeFileTest, FileExistsForFilesAndFolders) {
  WriteBytes(At("file.bin"), Pattern(1));
  fs::create_directory(At("folder"));
  EXPECT_EQ(FileExists(Name("file.bin").c_str()), 1);
  // A folder counts as existing, so a 1 from FileExists does not mean that StoreFile can load the
  // name.
  EXPECT_EQ(FileExists(Name("folder").c_str()), 1);
  EXPECT_EQ(FileExists(Name("missing").c_str()), 0);
  EXPECT_EQ(FileExists(nullptr), 0);
}

// StoreAsciiText turns each byte into one unit, mark included. StoreUtf8Text skips the mark EF BB
// BF and decodes what follows; without a complete mark it widens bytes just as StoreAsciiText
// does.
TEST_F(WholeFileTest, TextsWidenBytesOrDecodeUtf8AfterTheMark) {
  struct Case {
    const char* what;
    Bytes file;
    Units ascii; // StoreAsciiText, up to and including the terminator
    Units utf8;  // StoreUtf8Text
  };
  // Decoding by example: C3 A9 gives 3 * 64 + 0x29 = 0xE9. F0 9F 98 80 is U+1F600, which needs two
  // units: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
  // give DE00.
  const Case cases[] = {
      {"latin", {0x41, 0xE9}, {0x41, 0xE9, 0}, {0x41, 0xE9, 0}},
      {"marked",
       {0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9},
       {0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9, 0},
       {0x41, 0xE9, 0}},
      {"mark only", {0xEF, 0xBB, 0xBF}, {0xEF, 0xBB, 0xBF, 0}, {0}},
      {"no mark", {0x41, 0x42}, {0x41, 0x42, 0}, {0x41, 0x42, 0}},
      {"part of a mark", {0xEF, 0xBB}, {0xEF, 0xBB, 0}, {0xEF, 0xBB, 0}},
      {"astral",
       {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80},
       {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80, 0},
       {0xD83D, 0xDE00, 0}},
      {"zero byte ends the text", {0x41, 0x00, 0x42}, {0x41, 0}, {0x41, 0}},
      {"empty", {}, {0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(At("text.txt"), c.file);
    GChar* ascii = nullptr;
    // An empty file succeeds too and yields an array with just the terminator, where StoreFile
    // would give a null buffer.
    EXPECT_EQ(StoreAsciiText(Name("text.txt").c_str(), ascii), 1);
    const std::unique_ptr<GChar[]> ownedAscii(ascii);
    // Terminated reads through the pointer, so a null has to end the test here.
    ASSERT_NE(ascii, nullptr);
    EXPECT_EQ(Terminated(ascii), c.ascii);
    GChar* utf8 = nullptr;
    EXPECT_EQ(StoreUtf8Text(Name("text.txt").c_str(), utf8), 1);
    const std::unique_ptr<GChar[]> ownedUtf8(utf8);
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(Terminated(utf8), c.utf8);
  }
  // The byte after the first zero is still there: the array holds the whole file.
  WriteBytes(At("text.txt"), {0x41, 0x00, 0x42});
  GChar* whole = nullptr;
  StoreAsciiText(Name("text.txt").c_str(), whole);
  const std::unique_ptr<GChar[]> ownedWhole(whole);
  EXPECT_EQ(whole[2], 0x42);
}

TEST_F(WholeFileTest, TextsLeaveTheArrayAloneWhenTheFileCannotBeOpened) {
  GChar untouched[1] = {0};
  // Points at a local array so that any change of the pointer shows. On failure the text functions
  // leave it as it was, unlike StoreFile, which sets null; a caller must therefore check the
  // result before using or releasing the array.
  GChar* text = untouched;
  EXPECT_EQ(StoreAsciiText(Name("missing").c_str(), text), 0);
  EXPECT_EQ(StoreUtf8Text(Name("missing").c_str(), text), 0);
  fs::create_directory(At("folder"));
  EXPECT_EQ(StoreUtf8Text(Name("folder").c_str(), text), 0);
  EXPECT_EQ(text, untouched);

  // "rb+" refuses a file that may not be written, where the rights in use honour that.
  WriteBytes(At("read-only.txt"), {0x41});
  fs::permissions(At("read-only.txt"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Tries the same read-and-write access with the standard library first, because an account with
  // full rights may ignore the mode bits; the refusal can then not be tested.
  const bool writable =
      static_cast<bool>(std::fstream(At("read-only.txt"), std::ios::in | std::ios::out));
  if (writable) GTEST_SKIP() << "these rights write read-only files";
  EXPECT_EQ(StoreAsciiText(Name("read-only.txt").c_str(), text), 0);
  EXPECT_EQ(StoreUtf8Text(Name("read-only.txt").c_str(), text), 0);
  EXPECT_EQ(text, untouched);
}

} // namespace
