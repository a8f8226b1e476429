// GFile: what the open flags do to the file system, the results for a closed object, positions
// and lengths past 4 GiB, locking seen from a second handle, Duplicate, names and titles.
#include "gfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "file_calls.h"
#include "gfile_testing.h"
#include "tests/harness/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace gfile_testing;
using gstring_testing::UnitsOf;
using vellisk::testing::Pattern;
using vellisk::testing::TempFolder;

// The zero byte and 0xFF would expose handling that treats the contents as text. The value must
// not be empty, or StateOf could not tell a kept file from an emptied one.
const Bytes Old = {'o', 'l', 'd', 0x00, 0xFF};

class GFileTest : public ::testing::Test {
protected:
  // The tests open relative names through GFile and look at the same files through At, so they
  // rely on this folder being the current directory while the fixture lives.
  TempFolder folder;
  fs::path At(const std::string& name) const { return folder.path() / name; }
};

enum class Before { Missing, Existing };
enum class After { Missing, Kept, Emptied };

// Existence is checked first because fs::file_size throws for a missing file. Contents that differ
// from Old but are not empty also count as Kept.
After StateOf(const fs::path& path) {
  if (!fs::exists(path)) return After::Missing;
  return ReadBytes(path) == Old ? After::Kept
                                : (fs::file_size(path) == 0 ? After::Emptied : After::Kept);
}

TEST_F(GFileTest, OpenFlagsChooseWhatHappensToTheFile) {
  struct Case {
    const char* what;
    Before before;
    unsigned int flags;
    int opened;
    After after;
  };
  // A file that Create has just made has no bytes, so it is expected as Emptied even where
  // KeepExisting is given. KeepExisting without Create makes no file.
  const Case cases[] = {
      {"read, existing", Before::Existing, GFile::AccessRead, 1, After::Kept},
      {"read, missing", Before::Missing, GFile::AccessRead, 0, After::Missing},
      {"create, existing", Before::Existing, GFile::AccessWrite | GFile::Create, 1, After::Emptied},
      {"create, missing", Before::Missing, GFile::AccessWrite | GFile::Create, 1, After::Emptied},
      {"create keep, existing", Before::Existing,
       GFile::AccessWrite | GFile::Create | GFile::KeepExisting, 1, After::Kept},
      {"create keep, missing", Before::Missing,
       GFile::AccessWrite | GFile::Create | GFile::KeepExisting, 1, After::Emptied},
      {"keep alone, missing", Before::Missing, GFile::AccessWrite | GFile::KeepExisting, 0,
       After::Missing},
      {"keep alone, existing", Before::Existing, GFile::AccessWrite | GFile::KeepExisting, 1,
       After::Kept},
      {"create with read access", Before::Existing, GFile::AccessRead | GFile::Create, 1,
       After::Emptied},
      {"create, read and write", Before::Existing, GFile::AccessReadWrite | GFile::Create, 1,
       After::Emptied},
      {"bits without effect", Before::Existing, GFile::AccessRead | 0x8000 | 0x4000 | 0x200, 1,
       After::Kept},
      {"create, no access requested", Before::Existing, 0x3 | GFile::Create, 1, After::Emptied},
      {"no access requested, missing", Before::Missing, 0x3, 0, After::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = At("flags.bin");
    // The cases share one name, so whatever the previous case left has to go before the starting
    // state is set up.
    fs::remove(path);
    if (c.before == Before::Existing) WriteBytes(path, Old);
    GFile file;
    EXPECT_EQ(file.Open(Name("flags.bin").c_str(), c.flags), c.opened);
    // The handle has to agree with the returned value, whichever way the open went.
    EXPECT_EQ(file.GetHandle() != textlib::NoFile(), c.opened == 1);
    // Closed before the file is inspected, so that the sharing mode of an open handle cannot get
    // in the way of reading it.
    file.Close();
    EXPECT_EQ(StateOf(path), c.after);
  }
}

TEST_F(GFileTest, AccessRightsLimitReadingAndWriting) {
  struct Case {
    unsigned int flags;
    bool reads;
    bool writes;
  };
  // The last row opens successfully with neither right: the handle is valid, yet reading gives
  // nothing and writing changes nothing.
  const Case cases[] = {
      {GFile::AccessRead, true, false},
      {GFile::AccessWrite, false, true},
      {GFile::AccessReadWrite, true, true},
      {0x3, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // Written afresh for each case, since the cases with write access change the contents.
    WriteBytes(At("access.bin"), Old);
    GFile file(Name("access.bin").c_str(), c.flags);
    ASSERT_NE(file.GetHandle(), textlib::NoFile());
    unsigned char got[5] = {};
    EXPECT_EQ(file.Read(got, 5), c.reads ? 5u : 0u);
    // Where the read succeeded the position is now 5. Going back to 0 makes the write replace
    // "old" with "new" instead of adding to the end.
    file.SeekToBegin();
    file.Write("new", 3);
    file.Close();
    // Write returns nothing, so the file's contents are the only sign of whether it took effect.
    EXPECT_EQ(ReadBytes(At("access.bin")) != Old, c.writes);
  }
}

TEST_F(GFileTest, AClosedObjectGivesTheFixedResults) {
  GFile file;
  unsigned char byte = 0;
  EXPECT_EQ(file.GetHandle(), textlib::NoFile());
  EXPECT_EQ(static_cast<int>(file), -1);
  // The failure values differ in width: Seek and SeekToEnd give 32 one bits in a 64-bit result,
  // while GetPosition gives 64.
  EXPECT_EQ(file.Seek(0, GFile::FromBegin), 0xFFFFFFFFull);
  EXPECT_EQ(file.SeekToEnd(), 0xFFFFFFFFull);
  EXPECT_EQ(file.GetPosition(), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(file.Read(&byte, 1), 0u);
  EXPECT_EQ(file.ReadHuge(&byte, 1), 0u);
  EXPECT_EQ(file.Duplicate(), nullptr);
  EXPECT_EQ(file.SetEndOfFile(0), 0);
  GFileInformation info;
  EXPECT_EQ(file.GetInformation(info), 0);
  // Not reported, and harmless.
  file.Write(&byte, 1);
  file.Flush();
  file.LockRange(0, 1);
  file.UnlockRange(0, 1);
  file.SeekToBegin();
  file.SetLength(0);
  file.Abort();
  EXPECT_EQ(UnitsOf(file.GetFileName()), Units());
  EXPECT_EQ(UnitsOf(file.GetFilePath()), Units());
  EXPECT_EQ(UnitsOf(file.GetFileTitleW()), Units());
}

TEST_F(GFileTest, AFailedOpenLeavesTheObjectClosed) {
  GFile file;
  WriteBytes(At("there.bin"), Old);
  ASSERT_EQ(file.Open(Name("there.bin").c_str(), GFile::AccessRead), 1);
  // The object still has there.bin open here. The failed open must give up that file and its names
  // as well, not fall back to them.
  EXPECT_EQ(file.Open(Name("missing.bin").c_str(), GFile::AccessRead), 0);
  EXPECT_EQ(file.GetHandle(), textlib::NoFile());
  EXPECT_EQ(UnitsOf(file.GetFileName()), Units());
  EXPECT_EQ(UnitsOf(file.GetFilePath()), Units());
  EXPECT_EQ(UnitsOf(file.GetFileTitleW()), Units());
  // A folder is not a file to open.
  fs::create_directory(At("folder"));
  EXPECT_EQ(file.Open(Name("folder").c_str(), GFile::AccessRead), 0);
  EXPECT_EQ(file.Open(nullptr, GFile::AccessRead), 0);
}

TEST_F(GFileTest, ASecondOpenClosesTheFirstFile) {
  WriteBytes(At("second.bin"), Old);
  // DeleteOnClose makes the implicit close visible from outside: the file vanishes once its handle
  // is closed.
  GFile file(Name("first.tmp").c_str(),
             GFile::AccessReadWrite | GFile::Create | GFile::DeleteOnClose);
  ASSERT_NE(file.GetHandle(), textlib::NoFile());
  EXPECT_TRUE(fs::exists(At("first.tmp")));
  ASSERT_EQ(file.Open(Name("second.bin").c_str(), GFile::AccessRead), 1);
  EXPECT_FALSE(fs::exists(At("first.tmp"))); // deleted when its handle was closed
  unsigned char got[5] = {};
  // Reading the second file's bytes shows that the object now works on the new handle, not merely
  // that the old one was closed.
  EXPECT_EQ(file.Read(got, 5), 5u);
  EXPECT_EQ(Bytes(got, got + 5), Old);
}

TEST_F(GFileTest, SeekMovesByOriginAndRefusesOthers) {
  WriteBytes(At("seek.bin"), Pattern(100));
  GFile file(Name("seek.bin").c_str(), GFile::AccessRead);
  struct Case {
    unsigned long long offset;
    unsigned int origin;
    unsigned long long result;
    unsigned long long position;
  };
  // The rows run in order on one handle, each starting from the position the last one left: 10,
  // then 10 - 3 = 7, then the end at 100, then 99. Negative distances travel as wrapped unsigned
  // values. Both refused seeks leave the position at 99, but a bad origin returns 0xFFFFFFFF while
  // a target before the start (99 - 200) returns 0.
  const Case cases[] = {
      {10, GFile::FromBegin, 10, 10},
      {static_cast<unsigned long long>(-3), GFile::FromCurrent, 7, 7},
      {0, GFile::FromEnd, 100, 100},
      {static_cast<unsigned long long>(-1), GFile::FromEnd, 99, 99},
      {5, 3, 0xFFFFFFFFull, 99},                                          // no such origin
      {static_cast<unsigned long long>(-200), GFile::FromCurrent, 0, 99}, // before the start
      {150, GFile::FromBegin, 150, 150},                                  // past the end is allowed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(file.Seek(c.offset, c.origin), c.result);
    // The position is checked apart from the result, because a refused seek returns a value that
    // is not the position.
    EXPECT_EQ(file.GetPosition(), c.position);
  }
  file.SeekToBegin();
  EXPECT_EQ(file.GetPosition(), 0u);
  unsigned char got[4] = {};
  // A read of zero bytes must not move the position.
  EXPECT_EQ(file.Read(got, 0), 0u);
  EXPECT_EQ(file.GetPosition(), 0u);
  EXPECT_EQ(file.Seek(98, GFile::FromBegin), 98u);
  // Only bytes 98 and 99 remain of the 100, so a request for 4 returns 2 and the last byte lands
  // in got[1].
  EXPECT_EQ(file.Read(got, 4), 2u);
  EXPECT_EQ(got[1], Pattern(100)[99]);
  EXPECT_EQ(file.Read(got, 4), 0u); // at the end
  EXPECT_EQ(file.SeekToEnd(), 100u);
}

TEST_F(GFileTest, PositionsAndLengthsPast4GiBOnASparseFile) {
  GFile file(Name("sparse.bin").c_str(),
             GFile::AccessReadWrite | GFile::Create | GFile::DeleteOnClose);
  ASSERT_NE(file.GetHandle(), textlib::NoFile());
  // Lengths whose low half is all ones, or zero, are where a 32-bit slip shows.
  const unsigned long long lengths[] = {0xFFFFFFFFull, 0x100000000ull, 0x1FFFFFFFFull,
                                        0x140000010ull};
  for (unsigned long long length : lengths) {
    SCOPED_TRACE(length);
    EXPECT_EQ(file.SetEndOfFile(length), 1);
    EXPECT_EQ(file.GetLength(), length);
    // Setting the length also moves the position to the new end, before SeekToEnd is called.
    EXPECT_EQ(file.GetPosition(), length);
    EXPECT_EQ(file.SeekToEnd(), length);
  }
  const Bytes mark = Pattern(16, 3);
  // The last length set above is 5 GiB + 16, so these 16 bytes lie wholly inside the file.
  const unsigned long long at = 0x13FFFFFF8ull; // straddles 5 GiB - 8 .. 5 GiB + 8
  EXPECT_EQ(file.Seek(at, GFile::FromBegin), at);
  file.WriteHuge(mark.data(), static_cast<unsigned long>(mark.size()));
  EXPECT_EQ(file.GetPosition(), at + 16);
  // A relative move back by 16 has to carry through the full 64 bits to return to the start of the
  // mark.
  EXPECT_EQ(file.Seek(static_cast<unsigned long long>(-16), GFile::FromCurrent), at);
  Bytes got(16);
  EXPECT_EQ(file.ReadHuge(got.data(), 16), 16u);
  EXPECT_EQ(got, mark);
  // The same low 32 bits, 4 GiB lower, hold nothing.
  EXPECT_EQ(file.Seek(at - 0x100000000ull, GFile::FromBegin), at - 0x100000000ull);
  EXPECT_EQ(file.Read(got.data(), 16), 16u);
  // If the high half of the offset had been dropped, the mark would have been written at
  // 0x3FFFFFF8 and would show up here instead of zeros.
  EXPECT_EQ(got, Bytes(16, 0));
  // SetLength returns nothing, so its effect is read back through GetLength.
  file.SetLength(10);
  EXPECT_EQ(file.GetLength(), 10u);
}

TEST_F(GFileTest, SetEndOfFileCutsAndLeavesThePositionThere) {
  WriteBytes(At("cut.bin"), Pattern(100));
  GFile file(Name("cut.bin").c_str(), GFile::AccessReadWrite);
  EXPECT_EQ(file.SetEndOfFile(10), 1);
  EXPECT_EQ(file.GetPosition(), 10u);
  EXPECT_EQ(file.GetLength(), 10u);
  file.Close();
  const Bytes whole = Pattern(100);
  // Comparing with the start of the pattern shows that the cut keeps the first ten bytes
  // unchanged, which the length alone would not.
  EXPECT_EQ(ReadBytes(At("cut.bin")), Bytes(whole.begin(), whole.begin() + 10));
}

TEST_F(GFileTest, AnObjectMadeFromAHandleLeavesItOpen) {
  WriteBytes(At("owned.bin"), Pattern(8));
  GFile owner(Name("owned.bin").c_str(), GFile::AccessRead);
  // The value is widened through unsigned int below, because a negative int would extend its sign
  // and overwrite the 0x5A5A5A5A put in the high half.
  const int value = static_cast<int>(owner);
  {
    // Only the low 32 bits of the value count.
    GFile borrowed(static_cast<long long>(0x5A5A5A5A00000000ll | static_cast<unsigned int>(value)));
    EXPECT_EQ(borrowed.GetHandle(), owner.GetHandle());
    // Leaves the position at 3, which the owner's next read picks up after the borrowing object
    // has been destroyed.
    EXPECT_EQ(borrowed.Seek(3, GFile::FromBegin), 3u);
  }
  unsigned char byte = 0;
  EXPECT_EQ(owner.Read(&byte, 1), 1u); // the shared position, on a handle still open
  EXPECT_EQ(byte, Pattern(8)[3]);
  GFile closer(static_cast<long long>(value));
  // Destroying an object made from a handle leaves that handle open, but an explicit Close does
  // close it, and the owner can then read nothing.
  closer.Close();
  EXPECT_EQ(owner.Read(&byte, 1), 0u);
}

TEST_F(GFileTest, DuplicateSharesThePositionAndTheNames) {
  WriteBytes(At("dup.bin"), Pattern(64));
  GFile file(Name("dup.bin").c_str(), GFile::AccessRead);
  // The caller owns the returned object, hence the unique_ptr.
  std::unique_ptr<GFile> copy(file.Duplicate());
  ASSERT_NE(copy, nullptr);
  // The handles differ but refer to one open file, which is why the position is common to both in
  // the steps below.
  EXPECT_NE(copy->GetHandle(), file.GetHandle());
  EXPECT_EQ(UnitsOf(copy->GetFileName()), UnitsOf(file.GetFileName()));
  EXPECT_EQ(UnitsOf(copy->GetFilePath()), UnitsOf(file.GetFilePath()));
  EXPECT_EQ(UnitsOf(copy->GetFileTitleW()), Name("dup.bin"));

  EXPECT_EQ(file.Seek(20, GFile::FromBegin), 20u);
  EXPECT_EQ(copy->GetPosition(), 20u);
  unsigned char got[4];
  EXPECT_EQ(copy->Read(got, 4), 4u);
  EXPECT_EQ(got[0], Pattern(64)[20]);
  // The copy read 4 bytes from 20, so the original now stands at 24 although it has read nothing
  // itself.
  EXPECT_EQ(file.GetPosition(), 24u);
  copy.reset(); // closes its own handle only
  EXPECT_EQ(file.Read(got, 4), 4u);
  EXPECT_EQ(got[0], Pattern(64)[24]);
}

TEST_F(GFileTest, DeleteOnCloseWaitsForTheLastHandle) {
  GFile file(Name("temp.bin").c_str(),
             GFile::AccessReadWrite | GFile::Create | GFile::DeleteOnClose);
  ASSERT_NE(file.GetHandle(), textlib::NoFile());
  std::unique_ptr<GFile> copy(file.Duplicate());
  ASSERT_NE(copy, nullptr);
  // The duplicate's handle still holds the file, so the deletion has to wait for copy.reset().
  file.Close();
  EXPECT_TRUE(fs::exists(At("temp.bin")));
  copy.reset();
  EXPECT_FALSE(fs::exists(At("temp.bin")));
}

TEST_F(GFileTest, FullPathTitleAndName) {
  fs::create_directories(At("sub"));
  WriteBytes(At("sub") / "t.txt", Old);
  struct Case {
    const char* name;
  };
  // Three spellings of one file: GetFileName must return each as given, while GetFilePath must
  // return the same resolved path for all of them.
  const Case cases[] = {{"sub\\t.txt"}, {"sub/t.txt"}, {"sub\\..\\sub\\.\\t.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GFile file(Name(c.name).c_str(), GFile::AccessRead);
    ASSERT_NE(file.GetHandle(), textlib::NoFile());
    EXPECT_EQ(UnitsOf(file.GetFileName()), Name(c.name));
    EXPECT_EQ(UnitsOf(file.GetFilePath()), UnitsOfPath(At("sub") / "t.txt"));
    EXPECT_EQ(UnitsOf(file.GetFileTitleW()), Name("t.txt"));
    // Replaces only what GetFileName returns. The full path and the title still describe the file
    // that is open.
    file.SetFilePath(Name("other name").c_str());
    EXPECT_EQ(UnitsOf(file.GetFileName()), Name("other name"));
    EXPECT_EQ(UnitsOf(file.GetFilePath()), UnitsOfPath(At("sub") / "t.txt"));
    EXPECT_EQ(UnitsOf(file.GetFileTitleW()), Name("t.txt"));
    file.Close();
    EXPECT_EQ(UnitsOf(file.GetFilePath()), Units());
    EXPECT_EQ(UnitsOf(file.GetFileTitleW()), Units());
  }
  // The title is computed again for the next file.
  GFile file(Name("sub\\t.txt").c_str(), GFile::AccessRead);
  // The title has to be asked for before the next Open, so that a value remembered from t.txt
  // would show up as the wrong title for u.dat.
  EXPECT_EQ(UnitsOf(file.GetFileTitleW()), Name("t.txt"));
  WriteBytes(At("u.dat"), Old);
  file.Open(Name("u.dat").c_str(), GFile::AccessRead);
  EXPECT_EQ(UnitsOf(file.GetFileTitleW()), Name("u.dat"));
}

TEST_F(GFileTest, LockingIsSeenFromASecondHandle) {
  WriteBytes(At("lock.bin"), Pattern(64));
  // Both handles need the sharing flags, since Windows refuses a second open unless each side
  // allows the other's access.
  const unsigned int shared = GFile::AccessReadWrite | GFile::ShareReadWrite;
  GFile first(Name("lock.bin").c_str(), shared);
  GFile second(Name("lock.bin").c_str(), shared);
  ASSERT_NE(first.GetHandle(), textlib::NoFile());
  ASSERT_NE(second.GetHandle(), textlib::NoFile());
  const unsigned long long high = 0x100000000ull;
  // The locks cover bytes 10 to 29 and, past 4 GiB, high + 100 to high + 115.
  first.LockRange(10, 20);
  first.LockRange(high + 100, 16);
  struct Case {
    unsigned long long position;
    unsigned long long count;
    bool locked;
  };
  // The rows probe the edges of the first lock: 5 to 10 and 29 to 38 each overlap it by one byte,
  // while 0 to 9 and 30 to 33 only touch it.
  const Case cases[] = {
      {15, 2, true},  {5, 6, true},          {29, 10, true},  {30, 4, false},
      {0, 10, false}, {high + 108, 1, true}, {108, 1, false}, // the same low half without the high half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // Success means that the range was free, so the expected result is the opposite of locked.
    const bool got = textlib::LockFileCall(second.GetHandle(), c.position, c.count);
    EXPECT_EQ(got, !c.locked);
    // A probe that succeeded holds a lock of its own, which is released so that it does not
    // outlast its case.
    if (got) textlib::UnlockFileCall(second.GetHandle(), c.position, c.count);
  }
  // The same offset and count as in LockRange, because Windows releases a lock only as the exact
  // range that was taken.
  first.UnlockRange(10, 20);
  EXPECT_TRUE(textlib::LockFileCall(second.GetHandle(), 15, 2));
  textlib::UnlockFileCall(second.GetHandle(), 15, 2);
}

TEST_F(GFileTest, InformationDescribesTheFile) {
  WriteBytes(At("info.bin"), Pattern(100));
  GFile file(Name("info.bin").c_str(), GFile::AccessRead);
  GFileInformation info = {};
  ASSERT_EQ(file.GetInformation(info), 1);
  EXPECT_EQ(info.nFileSizeLow, 100u);
  EXPECT_EQ(info.nFileSizeHigh, 0u);
  EXPECT_EQ(info.dwFileAttributes & 0x10, 0u);
  EXPECT_GE(info.nNumberOfLinks, 1u);
  // The time counts 100 ns steps from 1601, so a zero high half would mean within about 430
  // seconds of that start. Any real write time has it set.
  EXPECT_NE(info.ftLastWriteTime.dwHighDateTime, 0u);
}

TEST_F(GFileTest, RenameAndRemoveWorkByName) {
  WriteBytes(At("a.bin"), Old);
  WriteBytes(At("taken.bin"), Pattern(3));
  // Rename and Remove are called without an object and their results are not looked at here, so
  // each step is judged by what is on disk.
  GFile::Rename(Name("a.bin").c_str(), Name("b.bin").c_str());
  EXPECT_FALSE(fs::exists(At("a.bin")));
  EXPECT_EQ(ReadBytes(At("b.bin")), Old);
  GFile::Rename(Name("b.bin").c_str(), Name("taken.bin").c_str()); // an existing target stays
  EXPECT_EQ(ReadBytes(At("b.bin")), Old);
  EXPECT_EQ(ReadBytes(At("taken.bin")), Pattern(3));
  GFile::Remove(Name("b.bin").c_str());
  EXPECT_FALSE(fs::exists(At("b.bin")));
  fs::create_directory(At("folder"));
  GFile::Remove(Name("folder").c_str()); // only files are removed
  EXPECT_TRUE(fs::is_directory(At("folder")));
}

TEST_F(GFileTest, CachingAndSystemFlagsStillReadAndWrite) {
  // Each flag is tried alone, on top of the same access and Create, so a failure points to a
  // single flag.
  const unsigned int flags[] = {GFile::WriteThrough, GFile::RandomAccess, GFile::SequentialScan,
                                GFile::NoBuffering, GFile::NoInherit};
  // Whole sectors from an aligned buffer, as unbuffered files require.
  alignas(4096) static unsigned char block[4096];
  const Bytes pattern = Pattern(sizeof block, 9);
  // Copied because a vector's storage is not guaranteed to start on a 4096-byte boundary.
  std::copy(pattern.begin(), pattern.end(), block);
  for (unsigned int flag : flags) {
    SCOPED_TRACE(flag);
    GFile file(Name("flag.bin").c_str(), GFile::AccessReadWrite | GFile::Create | flag);
    ASSERT_NE(file.GetHandle(), textlib::NoFile());
    file.Write(block, sizeof block);
    file.Flush();
    file.Close();
    // Create empties the file for every flag, so matching contents must come from this round's
    // write.
    EXPECT_EQ(ReadBytes(At("flag.bin")), pattern);
  }
}

} // namespace
