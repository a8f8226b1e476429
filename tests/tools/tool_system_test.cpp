// What the tools ask of the system: output files created or emptied as fopen("wb") would, their
// room claimed, a whole file written with its failure told apart, the one owning FILE handle,
// reads at an offset into a buffer that agrees with it in its page, and SHA-1.
#include "tests/harness/device_files.h"
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/system/page_buffer.h"
#include "tools/system/tool_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace vellisk {
namespace {

using testing::TempFolder;
using toolsystem::FileHandle;
using toolsystem::FileWrite;

// What CreateOutputFile gives for a path that names nothing, a longer file, an empty file and a
// folder, then what the file holds after one short write; the claimed room changes no size.
TEST(OutputFile, IsCreatedOrEmptiedAndItsRoomChangesNothingYouCanRead) {
  TempFolder dir;
  dir.Write("longer.bin", std::string(100000, 'x'));
  dir.Write("empty.bin", "");
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    const char* name;
    bool opens;
  };
  for (const Case& c : {Case{"new.bin", true}, Case{"longer.bin", true}, Case{"empty.bin", true},
                        Case{"folder", false}}) {
    SCOPED_TRACE(c.name);
    FileHandle file(toolsystem::CreateOutputFile(c.name));
    ASSERT_EQ(bool(file), c.opens);
    if (!file) continue;
    EXPECT_NE(toolsystem::ReserveRoom(file.get(), 1 << 20), toolsystem::FileRoom::NoRoom);
    EXPECT_EQ(std::fwrite("abc", 1, 3, file.get()), 3u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(testing::ReadText(c.name), "abc");
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder"));
}

// A whole file: written over what was there, refused where it cannot be created, and a write
// that the disk refuses at the close (the full device takes the buffered bytes, then fails) is
// told apart from a failed creation, since the tools name the two differently.
TEST(OutputFile, WrittenWholeOrItsFailureNamed) {
  TempFolder dir;
  dir.Write("old.txt", std::string(5000, 'o'));
  std::filesystem::create_directory(dir.path() / "folder");
  EXPECT_EQ(toolsystem::WriteWholeFile("old.txt", "new\r\n"), FileWrite::Done);
  EXPECT_EQ(testing::ReadText("old.txt"), "new\r\n");
  EXPECT_EQ(toolsystem::WriteWholeFile("none.txt", ""), FileWrite::Done);
  EXPECT_TRUE(dir.Exists("none.txt"));
  EXPECT_EQ(toolsystem::WriteWholeFile("folder", "x"), FileWrite::CannotCreate);
  EXPECT_EQ(toolsystem::WriteWholeFile("missing/x.txt", "x"), FileWrite::CannotCreate);
  const std::string full = testing::FullDevice();
  if (!full.empty()) {
    EXPECT_EQ(toolsystem::WriteWholeFile(full, "x"), FileWrite::CannotWrite);
  }
}

// The handle closes what it owns once: Close() says whether the last data reached the file, and
// a handle moved from, or never given a stream, has nothing to close.
TEST(FileHandle, ClosesWhatItOwnsOnce) {
  TempFolder dir;
  FileHandle empty;
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.Close());

  FileHandle first(toolsystem::CreateOutputFile("a.bin"));
  ASSERT_TRUE(first);
  std::FILE* const stream = first.get();
  FileHandle second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), stream);
  EXPECT_GE(std::fputs("kept", second.get()), 0);
  FileHandle third(toolsystem::CreateOutputFile("b.bin"));
  third = std::move(second); // b.bin's stream is closed here, a.bin's is taken over
  EXPECT_EQ(third.get(), stream);
  EXPECT_TRUE(third.Close());
  EXPECT_FALSE(third.Close());
  EXPECT_EQ(testing::ReadText("a.bin"), "kept");
  EXPECT_EQ(testing::ReadText("b.bin"), "");

  const std::string full = testing::FullDevice();
  if (full.empty()) return;
  FileHandle refused(toolsystem::CreateOutputFile(full));
  ASSERT_TRUE(refused);
  EXPECT_EQ(std::fwrite("x", 1, 1, refused.get()),
            1u); // buffered: the device refuses it at the close
  EXPECT_FALSE(refused.Close());
}

// A read at any offset lands where the caller put it, past the stream's buffer (which a read
// through the stream before would have filled), and one past the file's end fails; a page buffer
// moved for an offset starts as far into its page.
TEST(ReadAt, ReadsAnyOffsetIntoABufferThatAgreesWithItsPage) {
  TempFolder dir;
  std::string bytes(3 * 4096 + 100, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
  dir.Write("f.bin", bytes);
  FileHandle file(std::fopen("f.bin", "rb"));
  ASSERT_TRUE(file);
  ASSERT_EQ(std::fgetc(file.get()), 0);
  toolsystem::PageBuffer buffer(5000);
  for (uint64_t at : {7000u, 0u, 1u, 2352u, 4095u, 4096u, 12000u}) {
    SCOPED_TRACE(at);
    buffer.StartAt(at);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % 4096, at % 4096);
    const size_t size = std::min<size_t>(buffer.size(), bytes.size() - at);
    std::fill(buffer.data(), buffer.data() + buffer.size(), uint8_t(0xEE));
    ASSERT_TRUE(toolsystem::ReadAt(file.get(), at, buffer.data(), size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), size),
              bytes.substr(at, size));
  }
  EXPECT_FALSE(toolsystem::ReadAt(file.get(), bytes.size() - 10, buffer.data(), 11));
  EXPECT_FALSE(toolsystem::ReadAt(file.get(), bytes.size() + 4096, buffer.data(), 1));
}

// The names Windows opens as devices, with any extension and in any case, and their neighbours
// that are plain names; a file of such a name is created and read as a file, not the device.
// The digests that define SHA-1 (FIPS 180 examples), given whole, in pieces of every size that
// crosses its 64-byte blocks, and as a file.
TEST(Sha1, GivesTheStandardDigestsHoweverTheBytesArrive) {
  const std::string million(1000000, 'a');
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 10));
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    toolsystem::Sha1 whole;
    whole.Add(bytes, c.bytes.size());
    EXPECT_EQ(whole.HexDigest(), c.digest);
    toolsystem::Sha1 pieces;
    for (size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step % 97 + 1)
      pieces.Add(bytes + at, std::min(step, c.bytes.size() - at));
    EXPECT_EQ(pieces.HexDigest(), c.digest);
    dir.Write("hashed.bin", c.bytes);
    uint64_t size = 1;
    EXPECT_EQ(toolsystem::Sha1OfFile("hashed.bin", size), c.digest);
    EXPECT_EQ(size, c.bytes.size());
  }
  uint64_t size = 1;
  EXPECT_EQ(toolsystem::Sha1OfFile("missing.bin", size), "");
}

TEST(DeviceNames, AreKnownAndTheirFilesAreFiles) {
  for (const char* name : {"AUX", "aux.dat", "NUL.BIN", "Com1.txt", "LPT9", "CON", "PRN.X.Y"})
    EXPECT_TRUE(toolsystem::IsDeviceName(name)) << name;
  for (const char* name : {"AUXX.DAT", "COM0", "COM10", "LPT", "CONFIG.SYS", "XUX.DAT", ""})
    EXPECT_FALSE(toolsystem::IsDeviceName(name)) << name;
  TempFolder dir;
  ASSERT_TRUE(toolsystem::CreateFolders((std::filesystem::path("out") / "PRN" / "CON").string()));
  const std::string file = (std::filesystem::path("out") / "PRN" / "CON" / "AUX.DAT").string();
  ASSERT_EQ(toolsystem::WriteWholeFile(toolsystem::FilePathForm(file), "kept as a file"),
            toolsystem::FileWrite::Done);
  toolsystem::DataFileFault fault;
  toolsystem::FileHandle read(toolsystem::OpenDataFile(file, fault));
  ASSERT_TRUE(read) << toolsystem::DataFileProblem(fault, file);
  char bytes[32] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof(bytes), read.get()), 14u);
  EXPECT_EQ(std::string(bytes), "kept as a file");
  read.Close();
  EXPECT_EQ(toolsystem::LookAt(file).kind, toolsystem::PathKind::File);
  EXPECT_EQ(toolsystem::LookAt(file).size, 14u);
  // What the folder's own removal would take for the devices goes through the same form.
  EXPECT_TRUE(toolsystem::RemoveTree("out"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out"));
}

} // namespace
} // namespace vellisk
