// The input window against the file it reads: every byte must come from its own offset, across
// window boundaries, after backward moves and at the end of the file.
#include "stripper/input_window.h"

#include "tests/harness/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vellisk::testing {
namespace {

using Bytes = std::vector<unsigned char>;

struct Step {
  std::int64_t seek; // where to position, or -1 to read on from where the last read ended
  std::size_t count;
};

struct WindowCase {
  const char* name;
  std::size_t window;
  std::size_t file_size;
  std::vector<Step> steps;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class InputWindowTest : public ::testing::TestWithParam<WindowCase> {
protected:
  TempFolder folder_;
};

TEST_P(InputWindowTest, EveryByteComesFromItsOffset) {
  const WindowCase& c = GetParam();
  const Bytes file = Pattern(c.file_size, 9);
  std::FILE* stream = std::fopen(folder_.Write("in.bin", file).string().c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  InputWindow window(stream, c.window);
  std::int64_t at = 0;
  for (const Step& step : c.steps) {
    if (step.seek >= 0) {
      window.Seek(step.seek);
      at = step.seek;
    }
    SCOPED_TRACE("read of " + std::to_string(step.count) + " at " + std::to_string(at));
    Bytes got(step.count, 0xA5);
    const std::size_t n = window.Read(got.data(), step.count);
    const std::size_t from = std::min(std::size_t(at), file.size());
    ASSERT_EQ(n, std::min(step.count, file.size() - from));
    EXPECT_TRUE(Bytes(got.begin(), got.begin() + n) ==
                Bytes(file.begin() + from, file.begin() + from + n));
    at += std::int64_t(n);
  }
  std::fclose(stream);
}

// A position before the start reads nothing, however the window came there: a failed
// positioning leaves the stream's place unknown, and -1 once read on from wherever it stood
// (found by the stripper fuzzer).
TEST(InputWindow, NothingLiesBeforeTheStart) {
  TempFolder folder;
  const Bytes file = Pattern(100, 3);
  std::FILE* stream = std::fopen(folder.Write("in.bin", file).string().c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  InputWindow window(stream, 16);
  Bytes got(8, 0xA5);
  for (std::int64_t at : {std::int64_t(-5), std::int64_t(-1), std::int64_t(-1)}) {
    SCOPED_TRACE(at);
    window.Seek(at);
    EXPECT_EQ(window.Read(got.data(), got.size()), 0u);
  }
  window.Seek(40);
  ASSERT_EQ(window.Read(got.data(), got.size()), got.size());
  EXPECT_TRUE(got == Bytes(file.begin() + 40, file.begin() + 48));
  std::fclose(stream);
}

const WindowCase kWindowCases[] = {
    // Sector walks: skip 16, read 2336, with windows smaller than, near and larger than a sector.
    {"SectorWalkOneByteWindow", 1, 3 * 2352, {{16, 2336}, {2368, 2336}, {4720, 2336}}},
    {"SectorWalkOddWindow", 1000, 3 * 2352, {{16, 2336}, {2368, 2336}, {4720, 2336}}},
    {"SectorWalkWindowEndsInSkippedBytes",
     2360,
     3 * 2352,
     {{16, 2336}, {2368, 2336}, {4720, 2336}}},
    {"SectorWalkLargeWindow", 65536, 3 * 2352, {{16, 2336}, {2368, 2336}, {4720, 2336}}},
    {"ReadsOnWithoutSeeking", 7, 100, {{0, 5}, {-1, 5}, {-1, 13}, {-1, 1}}},
    {"BackwardBeforeTheWindow", 64, 1000, {{500, 40}, {10, 40}, {490, 80}}},
    {"ShortAtTheEnd", 64, 1000, {{990, 40}, {-1, 5}}},
    {"PastTheEnd", 64, 1000, {{1200, 40}}},
    {"EmptyFile", 64, 0, {{0, 20}}},
};
INSTANTIATE_TEST_SUITE_P(Reads, InputWindowTest, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vellisk::testing
