// ripcd's writer thread: the pieces of several files, more than it has buffers, each file written
// in order and closed; a write that fails names its file, and nothing is taken after it.
#include "tests/harness/temp_folder.h"
#include "tests/tools/disc_fixture.h"
#include "tools/ripcd/file_writer.h"
#include "tools/ripcd/rip_error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace vellisk::testing {
namespace {

using toolsystem::FileHandle;
using toolsystem::PageBuffer;

TEST(FileWriter, WritesEachFileInOrderAndClosesIt) {
  TempFolder dir;
  std::string expected[3];
  {
    ripcd::FileWriter writer(4000);
    // Buffers taken and dropped, as by a file given up half way, hold nothing up.
    for (int i = 0; i < 6; ++i) writer.Take(0);
    for (int f = 0; f < 3; ++f) {
      const std::string name = "f" + std::to_string(f) + ".bin";
      writer.Begin(FileHandle(toolsystem::CreateOutputFile(name)), name);
      uint64_t at = 0;
      for (int piece = 0; piece < 9; ++piece) {
        PageBuffer bytes = writer.Take(at);
        const size_t size = 1000 + 300 * piece;
        ASSERT_GE(bytes.size(), size);
        for (size_t i = 0; i < size; ++i) bytes.data()[i] = uint8_t(f * 50 + piece + i % 7);
        expected[f].append(reinterpret_cast<const char*>(bytes.data()), size);
        writer.Write(std::move(bytes), size);
        at += size;
      }
      writer.End();
    }
    writer.Flush();
    for (int f = 0; f < 3; ++f)
      EXPECT_EQ(ReadText("f" + std::to_string(f) + ".bin"), expected[f]) << f;
  }
}

TEST(FileWriter, NamesTheFileWhoseWriteFailedAndTakesNothingAfterIt) {
  TempFolder dir;
  dir.Write("read-only.bin", "x");
  ripcd::FileWriter writer(100);
  writer.Begin(FileHandle(toolsystem::CreateOutputFile("before.bin")), "before.bin");
  PageBuffer first = writer.Take(0);
  std::memcpy(first.data(), "kept", 4);
  writer.Write(std::move(first), 4);
  writer.End();
  // A stream open for reading refuses every write.
  writer.Begin(FileHandle(std::fopen("read-only.bin", "rb")), "disc\\READ.BIN");
  writer.Write(writer.Take(0), 10);
  writer.End();
  const auto said = [&](auto step) {
    try {
      step();
    } catch (const ripcd::RipError& error) {
      return std::string(error.what());
    }
    return std::string("no failure");
  };
  EXPECT_EQ(said([&] { writer.Flush(); }), "cannot write disc\\READ.BIN");
  EXPECT_EQ(said([&] { writer.Take(0); }), "cannot write disc\\READ.BIN");
  EXPECT_EQ(ReadText("before.bin"), "kept");
  EXPECT_EQ(ReadText("read-only.bin"), "x");
}

} // namespace
} // namespace vellisk::testing
